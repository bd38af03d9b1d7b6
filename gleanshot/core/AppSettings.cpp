/*
 * Moves text between QString and the fixed-width char fields of the settings record. Reading takes
 * the bytes up to the first zero and decodes them; storing encodes and shortens the text, then
 * copies it and pads the field. No state is kept here, so locking the record is up to the caller.
 */
#include "gleanshot/core/AppSettings.h"

#include "veneerkit/platform/CodePage.h"

#include <cstring>

namespace gleanshot::settings_field {

QByteArray bytes(const char *field, int width)
{
    const void *terminator = std::memchr(field, 0, std::size_t(width));
    const int length = terminator ? int(static_cast<const char *>(terminator) - field) : width;
    return QByteArray(field, length);
}

QString text(const char *field, int width)
{
    return vk::platform::ansiToWide(bytes(field, width));
}

QByteArray fitted(const QString &text, int width)
{
    const int capacity = width - 1;
    QByteArray whole = vk::platform::wideToAnsi(text);
    if (whole.size() <= capacity)
        return whole;
    // Too long: take whole characters (a surrogate pair counts as one) while they fit.
    QByteArray kept;
    // Each character is encoded alone to learn its byte length. Width 64 gives a capacity of 63:
    // of forty two-byte characters 31 are kept (62 bytes), as the 32nd would make 64.
    for (int i = 0; i < text.size();) {
        const int units = (text.at(i).isHighSurrogate() && i + 1 < text.size()
                           && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        const QByteArray character = vk::platform::wideToAnsi(text.mid(i, units));
        if (kept.size() + character.size() > capacity)
            break;
        kept += character;
        i += units;
    }
    return kept;
}

void storeBytes(char *field, int width, const QByteArray &value)
{
    const int length = qMin(int(value.size()), width - 1);
    std::memcpy(field, value.constData(), std::size_t(length));
    // length is at most width - 1, so at least one zero is written and nothing of a longer old
    // text remains.
    std::memset(field + length, 0, std::size_t(width - length));
}

void store(char *field, int width, const QString &value)
{
    storeBytes(field, width, fitted(value, width));
}

} // namespace gleanshot::settings_field
