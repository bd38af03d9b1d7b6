# Top-level entry points. `make run` and `make test` do all the set-up on a fresh Debian machine.
PRESET      ?= default
# Build: compiler, CMake, Ninja, Qt 6 (Widgets, WebEngine), zlib. Tests and benchmarks: GoogleTest,
# GoogleMock, Google Benchmark, python3 (reference codecs), curl (fetch benchmark). Looking at
# windows: Xvfb, ImageMagick, CJK fonts. End-to-end tests: nginx serves a generated shop on loopback.
# SQLite: the browser's cookies kept from earlier runs are read
# from its profile's cookie database (the engine reports only the cookies that change while it runs).
DEB_PACKAGES := cmake ninja-build g++ qt6-base-dev qt6-webengine-dev libgl-dev zlib1g-dev libsqlite3-dev \
                libgtest-dev libgmock-dev libbenchmark-dev python3 curl \
                fonts-noto-cjk xvfb xauth imagemagick nginx \
                clang libclang-rt-14-dev linux-perf
# Fuzzing (make fuzz): clang, and libclang-rt-14-dev for the libFuzzer and sanitizer runtimes of
# -fsanitize=fuzzer. Profiling the benchmarks (bench_fetch --client-only, bench_pool --only): linux-perf.
# gleanshot-cli: help2man makes its manual page from --help; aria2 is what bench_cli races against.
DEB_PACKAGES += help2man aria2
empty :=
space := $(empty) $(empty)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps configure build run test tsan-test asan-test bench clean fuzz fuzz-build fuzz-test

deps:
	@missing=""; for p in $(DEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	  case "$$missing" in *" nginx"*) \
	    echo "nginx is installed for the tests only: its system service is stopped and disabled"; \
	    $(SUDO) systemctl disable --now nginx >/dev/null 2>&1 || $(SUDO) service nginx stop >/dev/null 2>&1 || true;; \
	  esac; \
	fi

configure: deps
	@[ -f build/$(PRESET)/build.ninja ] || cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET)

run: build
	./build/$(PRESET)/gleanshot/gleanshot

# Every test of the default build, then the suites that handle outside input (socket, pages,
# names, settings, pictures) under AddressSanitizer + UBSan, and the suites that run threads under
# ThreadSanitizer. Both sanitizer trees are configured with the app, for the widget suites.
# One suite per line, so a new suite is one line.
ASAN_SUITES := test_socket test_charset test_http test_settings test_naming test_item test_grab
ASAN_SUITES += test_crawl
ASAN_SUITES += test_itemlist
ASAN_SUITES += test_dialogs
ASAN_SUITES += test_queueview
ASAN_SUITES += test_browser_cookies
ASAN_SUITES += test_downloadview
ASAN_SUITES += test_cli
ASAN_SUITES += test_mainwindow
ASAN_SUITES += test_programwalk
ASAN_SUITES += test_e2e
ASAN_SUITES += test_browser
ASAN_SUITES += test_site
TSAN_SUITES := test_tasks test_socket test_charset test_http test_settings test_naming test_item test_grab
TSAN_SUITES += test_crawl
TSAN_SUITES += test_itemlist
TSAN_SUITES += test_queueview
TSAN_SUITES += test_platform
TSAN_SUITES += test_browser_cookies
TSAN_SUITES += test_cli
TSAN_SUITES += test_downloadview
TSAN_SUITES += test_mainwindow
TSAN_SUITES += test_e2e

test: build
	ctest --preset default -j$$(nproc)
	$(MAKE) --no-print-directory asan-test tsan-test fuzz-test

tsan-test: deps
	@grep -qs 'GLEANSHOT_BUILD_APP:BOOL=ON' build/tsan/CMakeCache.txt || cmake --preset tsan -DGLEANSHOT_BUILD_APP=ON
	cmake --build build/tsan --target $(TSAN_SUITES)
	ctest --test-dir build/tsan -j$$(nproc) --output-on-failure -R '^($(subst $(space),|,$(TSAN_SUITES)))\.'

asan-test: deps
	@grep -qs 'GLEANSHOT_BUILD_APP:BOOL=ON' build/asan/CMakeCache.txt || cmake --preset asan -DGLEANSHOT_BUILD_APP=ON
	cmake --build build/asan --target $(ASAN_SUITES)
	ctest --test-dir build/asan -j$$(nproc) --output-on-failure -R '^($(subst $(space),|,$(ASAN_SUITES)))\.'

# Fuzzing: every fuzz/<target>.cpp is a libFuzzer program, built with clang over a build of the
# program's libraries that carries coverage instrumentation and AddressSanitizer + UBSan.
# `make fuzz` runs each for FUZZ_SECONDS with its dictionary (fuzz/dict/<target>.dict), starting
# from its seed corpus (fuzz/corpus/<target>/); new inputs go to build/fuzz/corpus/<target>/ and
# crashes to build/fuzz/artifacts/. `make fuzz-test` (part of `make test`) runs each program once
# over its seed corpus. The targets that fetch run in a private network namespace (root needed).
FUZZ_SECONDS ?= 180
FUZZ_TARGETS := $(basename $(notdir $(wildcard fuzz/*.cpp)))
FUZZ_SANITIZERS := -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
FUZZ_OPTIONS := -timeout=20 -rss_limit_mb=2560

fuzz-build: deps
	@[ -f build/fuzz/build.ninja ] || cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$(FUZZ_SANITIZERS) -fsanitize=fuzzer-no-link" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(FUZZ_SANITIZERS)" -DCMAKE_SHARED_LINKER_FLAGS="$(FUZZ_SANITIZERS)" \
	  -DGLEANSHOT_BUILD_APP=OFF -DGLEANSHOT_BUILD_TESTS=OFF -DGLEANSHOT_BUILD_BENCH=OFF -DGLEANSHOT_BUILD_FUZZ=ON
	cmake --build build/fuzz -j8 --target $(addprefix fuzz_,$(FUZZ_TARGETS))

fuzz: fuzz-build
	@mkdir -p build/fuzz/artifacts
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p build/fuzz/corpus/$$t; \
	  seeds=""; [ -d fuzz/corpus/$$t ] && seeds=fuzz/corpus/$$t; \
	  dict=""; [ -f fuzz/dict/$$t.dict ] && dict=-dict=fuzz/dict/$$t.dict; \
	  echo "== fuzz_$$t for $(FUZZ_SECONDS) s"; \
	  ./build/fuzz/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) $(FUZZ_OPTIONS) $$dict \
	    -artifact_prefix=build/fuzz/artifacts/$$t- build/fuzz/corpus/$$t $$seeds || exit 1; \
	done

fuzz-test: fuzz-build
	ctest --test-dir build/fuzz -j8 --output-on-failure

bench: build
	@for b in build/$(PRESET)/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$b"; "$$b" || exit 1; done

clean:
	rm -rf build
