#pragma once

// Marks the classes and functions that veneerkit exports from its shared library. The library is
// built with hidden visibility, so only what carries this mark is seen by the program.
#define VENEERKIT_API __attribute__((visibility("default")))
