#pragma once

// Marks the classes and functions that veneerkit exports from its shared library. The library is
// built with hidden visibility, so only what carries this mark is seen by the program. Inside the
// library (VENEERKIT_LIBRARY) the mark exports; in its users it imports.
#include <QtGlobal>

#if defined(VENEERKIT_LIBRARY)
#define VENEERKIT_API Q_DECL_EXPORT
#else
#define VENEERKIT_API Q_DECL_IMPORT
#endif
