#include "veneerkit/platform/CodePage.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <string>

namespace veneer::platform {
namespace {

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char *kUtf16Native = "UTF-16LE";
#else
constexpr const char *kUtf16Native = "UTF-16BE";
#endif

constexpr char16_t kReplacementCharacter = 0xFFFD;

struct CodePageName {
    quint32 codePage;
    const char *iconvName;
};

// Windows code pages with an iconv counterpart. The UTF-16 and UTF-32 pages (1200, 1201, 12000,
// 12001) are left out on purpose: the Windows converter refuses them for byte input.
constexpr CodePageName kCodePageNames[] = {
    {37, "IBM037"},          {437, "IBM437"},         {500, "IBM500"},
    {708, "ASMO-708"},       {709, "ASMO_449"},       {737, "CP737"},
    {775, "IBM775"},         {850, "IBM850"},         {852, "IBM852"},
    {855, "IBM855"},         {857, "IBM857"},         {858, "IBM858"},
    {860, "IBM860"},         {861, "IBM861"},         {862, "IBM862"},
    {863, "IBM863"},         {864, "IBM864"},         {865, "IBM865"},
    {866, "IBM866"},         {869, "IBM869"},         {870, "IBM870"},
    {874, "WINDOWS-874"},    {875, "IBM875"},         {932, "CP932"},
    {936, "CP936"},          {949, "CP949"},          {950, "CP950"},
    {1026, "IBM1026"},       {1047, "IBM1047"},       {1140, "IBM1140"},
    {1141, "IBM1141"},       {1142, "IBM1142"},       {1143, "IBM1143"},
    {1144, "IBM1144"},       {1145, "IBM1145"},       {1146, "IBM1146"},
    {1147, "IBM1147"},       {1148, "IBM1148"},       {1149, "IBM1149"},
    {1250, "WINDOWS-1250"},  {1251, "WINDOWS-1251"},  {1252, "WINDOWS-1252"},
    {1253, "WINDOWS-1253"},  {1254, "WINDOWS-1254"},  {1255, "WINDOWS-1255"},
    {1256, "WINDOWS-1256"},  {1257, "WINDOWS-1257"},  {1258, "WINDOWS-1258"},
    {1361, "JOHAB"},         {10000, "MACINTOSH"},    {10007, "MAC-CYRILLIC"},
    {10017, "MACUKRAINIAN"}, {10029, "MAC-CENTRALEUROPE"}, {10079, "MAC-IS"},
    {20127, "US-ASCII"},     {20261, "T.61-8BIT"},    {20269, "ISO_6937"},
    {20273, "IBM273"},       {20277, "IBM277"},       {20278, "IBM278"},
    {20280, "IBM280"},       {20284, "IBM284"},       {20285, "IBM285"},
    {20290, "IBM290"},       {20297, "IBM297"},       {20420, "IBM420"},
    {20423, "IBM423"},       {20424, "IBM424"},       {20866, "KOI8-R"},
    {20871, "IBM871"},       {20880, "IBM880"},       {20905, "IBM905"},
    {20932, "EUC-JP"},       {20936, "GB2312"},       {21025, "IBM1025"},
    {21866, "KOI8-U"},       {28591, "ISO-8859-1"},   {28592, "ISO-8859-2"},
    {28593, "ISO-8859-3"},   {28594, "ISO-8859-4"},   {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},   {28597, "ISO-8859-7"},   {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"},   {28603, "ISO-8859-13"},  {28605, "ISO-8859-15"},
    {38598, "ISO-8859-8"},   {50220, "ISO-2022-JP"},  {50221, "ISO-2022-JP"},
    {50222, "ISO-2022-JP"},  {50225, "ISO-2022-KR"},  {51932, "EUC-JP"},
    {51936, "EUC-CN"},       {51949, "EUC-KR"},       {54936, "GB18030"},
    {65000, "UTF-7"},        {65001, "UTF-8"},
};

bool iconvKnows(const char *name)
{
    iconv_t probe = iconv_open(kUtf16Native, name);
    if (probe == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(probe);
    return true;
}

// The table reduced to the pages this system's iconv can open; built once.
const std::map<quint32, const char *> &availablePages()
{
    static const std::map<quint32, const char *> pages = [] {
        std::map<quint32, const char *> found;
        for (const CodePageName &entry : kCodePageNames) {
            if (iconvKnows(entry.iconvName))
                found.emplace(entry.codePage, entry.iconvName);
        }
        return found;
    }();
    return pages;
}

class Converter
{
public:
    Converter(const char *to, const char *from) : m_handle(iconv_open(to, from)) {}
    ~Converter()
    {
        if (isOpen())
            iconv_close(m_handle);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool isOpen() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    // Converts all of [in, in + inLeft) and appends to out. Whenever the input cannot be converted,
    // `skipBad(errno, at, left)` tells how many input bytes to drop and `appendBad` appends the
    // substitute.
    template <typename SkipBad, typename AppendBad>
    void run(const char *in, size_t inLeft, std::string &out, SkipBad skipBad, AppendBad appendBad)
    {
        char *input = const_cast<char *>(in);
        while (inLeft > 0) {
            if (convertSome(&input, &inLeft, out) != static_cast<size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue;
            const size_t dropped = std::min(inLeft, skipBad(errno, input, inLeft));
            input += dropped;
            inLeft -= dropped;
            appendBad(out);
        }
        flush(out);
    }

private:
    size_t convertSome(char **input, size_t *inLeft, std::string &out)
    {
        char chunk[4096];
        char *output = chunk;
        size_t outLeft = sizeof chunk;
        const size_t result = iconv(m_handle, input, inLeft, &output, &outLeft);
        const int savedErrno = errno;
        out.append(chunk, static_cast<size_t>(output - chunk));
        errno = savedErrno;
        return result;
    }

    void flush(std::string &out)
    {
        char chunk[64];
        char *output = chunk;
        size_t outLeft = sizeof chunk;
        iconv(m_handle, nullptr, nullptr, &output, &outLeft);
        out.append(chunk, static_cast<size_t>(output - chunk));
    }

    iconv_t m_handle;
};

void appendUtf16(std::string &out, char16_t unit)
{
    char bytes[2];
    qToUnaligned(unit, bytes);
    out.append(bytes, 2);
}

// How many bytes of UTF-16 input one unconvertible character spans: a whole surrogate pair when
// one stands at the front, otherwise a single unit.
size_t utf16CharacterBytes(const char *at, size_t left)
{
    if (left >= 4) {
        const char16_t first = qFromUnaligned<char16_t>(at);
        const char16_t second = qFromUnaligned<char16_t>(at + 2);
        if (QChar::isHighSurrogate(first) && QChar::isLowSurrogate(second))
            return 4;
    }
    return 2;
}

std::string questionMarkIn(const char *iconvName)
{
    std::string mark;
    Converter toPage(iconvName, kUtf16Native);
    appendUtf16(mark, u'?');
    std::string converted;
    toPage.run(mark.data(), mark.size(), converted, [](int, const char *, size_t) { return size_t{2}; },
               [](std::string &) {});
    return converted.empty() ? std::string("?") : converted;
}

} // namespace

quint32 threadAnsiCodePage()
{
    return kAnsiCodePage;
}

const char *iconvNameForCodePage(quint32 codePage)
{
    const auto &pages = availablePages();
    const auto found = pages.find(codePage);
    return found == pages.end() ? nullptr : found->second;
}

bool multiByteToWide(quint32 codePage, const QByteArray &bytes, QString *out)
{
    out->clear();
    const char *name = iconvNameForCodePage(codePage);
    if (!name)
        return false;
    Converter toUtf16(kUtf16Native, name);
    if (!toUtf16.isOpen())
        return false;
    std::string utf16;
    // An invalid byte is dropped alone; an incomplete sequence at the end is dropped whole.
    toUtf16.run(bytes.constData(), static_cast<size_t>(bytes.size()), utf16,
                [](int error, const char *, size_t left) { return error == EINVAL ? left : 1; },
                [](std::string &o) { appendUtf16(o, kReplacementCharacter); });
    *out = QString(reinterpret_cast<const QChar *>(utf16.data()),
                   static_cast<qsizetype>(utf16.size() / 2));
    return true;
}

bool wideToMultiByte(quint32 codePage, const QString &text, QByteArray *out)
{
    out->clear();
    const char *name = iconvNameForCodePage(codePage);
    if (!name)
        return false;
    Converter fromUtf16(name, kUtf16Native);
    if (!fromUtf16.isOpen())
        return false;
    const std::string substitute = questionMarkIn(name);
    const char *input = reinterpret_cast<const char *>(text.utf16());
    const size_t inputBytes = static_cast<size_t>(text.size()) * 2;
    std::string bytes;
    fromUtf16.run(input, inputBytes, bytes,
                  [](int, const char *at, size_t left) { return utf16CharacterBytes(at, left); },
                  [&](std::string &o) { o += substitute; });
    *out = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return true;
}

QString ansiToWide(const QByteArray &bytes)
{
    QString text;
    multiByteToWide(threadAnsiCodePage(), bytes, &text);
    return text;
}

QByteArray wideToAnsi(const QString &text)
{
    QByteArray bytes;
    wideToMultiByte(threadAnsiCodePage(), text, &bytes);
    return bytes;
}

} // namespace veneer::platform
