#pragma once
// Conversion between byte strings and UTF-16 text by Windows code-page number, done with iconv,
// and the "ANSI code page" that the rest of the system uses for its byte strings. Any thread may
// convert at any time; each thread keeps converters of its own.
#include "veneerkit/platform/VeneerkitExport.h"

#include <QByteArray>
#include <QString>

namespace vk::platform {

// The code page used wherever the system speaks of the thread's ANSI code page: GB18030 (54936),
// a superset of GBK, so text written on a Chinese system reads the same. Nearly every character
// round-trips; glibc's converter leaves 24 private-use code points unconvertible (U+E78D..U+E796,
// U+E816..U+E818, U+E81E, U+E826, U+E82B, U+E82C, U+E831, U+E832, U+E83B, U+E843, U+E854, U+E855,
// U+E864, whose GB18030 codes now stand for standard characters): they become '?'.
inline constexpr quint32 kAnsiCodePage = 54936;
VENEERKIT_API quint32 threadAnsiCodePage();

// The iconv name of a Windows code page, or nullptr when the converter refuses that page
// (1200, 1201, 12000, 12001 and every page without an iconv counterpart).
VENEERKIT_API const char *iconvNameForCodePage(quint32 codePage);

// Bytes to text. Invalid byte sequences become U+FFFD. Returns false (and leaves *out empty) when
// the code page is refused; otherwise the whole input is converted, zero bytes included.
VENEERKIT_API bool multiByteToWide(quint32 codePage, const QByteArray &bytes, QString *out);

// Text to bytes. Characters the page cannot hold become '?'. Returns false for a refused page.
VENEERKIT_API bool wideToMultiByte(quint32 codePage, const QString &text, QByteArray *out);

// Shorthands for the ANSI code page.
VENEERKIT_API QString ansiToWide(const QByteArray &bytes);
VENEERKIT_API QByteArray wideToAnsi(const QString &text);

} // namespace vk::platform
