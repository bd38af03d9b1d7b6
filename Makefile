# Top-level entry points. `make run` and `make test` do all the set-up on a fresh Debian machine.
PRESET      ?= default
# Build: compiler, CMake, Ninja, Qt 6 (Widgets, WebEngine), zlib. Tests and benchmarks: GoogleTest,
# GoogleMock, Google Benchmark, python3 (reference codecs), curl (fetch benchmark). Looking at
# windows: Xvfb, ImageMagick, CJK fonts. SQLite: the browser's cookies kept from earlier runs are read
# from its profile's cookie database (the engine reports only the cookies that change while it runs).
DEB_PACKAGES := cmake ninja-build g++ qt6-base-dev qt6-webengine-dev libgl-dev zlib1g-dev libsqlite3-dev \
                libgtest-dev libgmock-dev libbenchmark-dev python3 curl \
                fonts-noto-cjk xvfb xauth imagemagick
empty :=
space := $(empty) $(empty)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps configure build run test tsan-test asan-test bench clean

deps:
	@missing=""; for p in $(DEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi

configure: deps
	@[ -f build/$(PRESET)/build.ninja ] || cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET)

run: build
	./build/$(PRESET)/gleanshot/gleanshot

# Every test of the default build, then the suites that handle outside input (socket, pages,
# names, settings) under AddressSanitizer + UBSan, and the task-execution suite under ThreadSanitizer.
ASAN_SUITES := test_socket test_charset test_http test_settings test_naming test_item test_grab test_browser_cookies
TSAN_SUITES := test_tasks test_browser_cookies

test: build
	ctest --preset default -j$$(nproc)
	$(MAKE) --no-print-directory asan-test tsan-test

tsan-test: deps
	@[ -f build/tsan/build.ninja ] || cmake --preset tsan -DGLEANSHOT_BUILD_APP=OFF
	cmake --build build/tsan --target $(TSAN_SUITES)
	ctest --test-dir build/tsan -j$$(nproc) --output-on-failure -R '^($(subst $(space),|,$(TSAN_SUITES)))\.'

asan-test: deps
	@[ -f build/asan/build.ninja ] || cmake --preset asan -DGLEANSHOT_BUILD_APP=OFF
	cmake --build build/asan --target $(ASAN_SUITES)
	ctest --test-dir build/asan -j$$(nproc) --output-on-failure -R '^($(subst $(space),|,$(ASAN_SUITES)))\.'

bench: build
	@for b in build/$(PRESET)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b" || exit 1; done

clean:
	rm -rf build
