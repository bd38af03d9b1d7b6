#pragma once
// Shared pieces of the fuzz targets: a Qt core application for the code that expects one, and the
// split of one input into parts.
#include <QByteArray>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gsfuzz {

// Parts of a fuzz input are separated by this line (also in the dictionaries).
inline constexpr const char *kPartSeparator = "\n=====\n";

inline QByteArray inputBytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// At most `maxParts` parts; the last one keeps any further separators.
inline std::vector<QByteArray> splitParts(const QByteArray &input, int maxParts)
{
    std::vector<QByteArray> parts;
    qsizetype start = 0;
    const QByteArray separator(kPartSeparator);
    while (int(parts.size()) < maxParts - 1) {
        const qsizetype at = input.indexOf(separator, start);
        if (at < 0)
            break;
        parts.push_back(input.mid(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(input.mid(start));
    return parts;
}

// One QCoreApplication for the whole run, made on first use.
inline void ensureCoreApplication()
{
    static int argc = 1;
    static char name[] = "gleanshot-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *application = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)application;
}

} // namespace gsfuzz
