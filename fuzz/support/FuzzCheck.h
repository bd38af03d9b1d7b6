#pragma once
// Invariant checks of the fuzz targets: a broken invariant prints what broke and aborts, which
// libFuzzer reports as a crash and saves the input for.
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                 \
    do {                                                                                      \
        if (!(condition)) {                                                                   \
            std::fprintf(stderr, "invariant broken at %s:%d: %s\n", __FILE__, __LINE__,       \
                         #condition);                                                         \
            std::abort();                                                                     \
        }                                                                                     \
    } while (0)
