#pragma once
// Python's codecs as the reference for conversions: text encoded, bytes decoded (invalid bytes
// replaced by U+FFFD).
#include <QByteArray>
#include <QString>

namespace charsettest {

// Python's codec `codec` applied to the text; throws when python3 fails.
QByteArray pythonEncode(const QString &text, const char *codec);
QString pythonDecode(const QByteArray &bytes, const char *codec);

} // namespace charsettest
