#include "veneerkit/platform/CodePage.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace vk::platform {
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

iconv_t noDescriptor()
{
    return reinterpret_cast<iconv_t>(-1);
}

// glibc loads and unloads its converter modules inside iconv_open and iconv_close, under locks of
// its own that ThreadSanitizer cannot see. Opening and closing under one lock of ours as well makes
// that order visible; it costs next to nothing, as each thread opens a descriptor only once.
std::mutex g_openCloseMutex;

iconv_t openDescriptor(const char *to, const char *from)
{
    const std::lock_guard lock(g_openCloseMutex);
    return iconv_open(to, from);
}

void closeDescriptor(iconv_t handle)
{
    const std::lock_guard lock(g_openCloseMutex);
    iconv_close(handle);
}

bool iconvKnows(const char *name)
{
    const iconv_t probe = openDescriptor(kUtf16Native, name);
    if (probe == noDescriptor())
        return false;
    closeDescriptor(probe);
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

// Where a substitute goes in the output. Text to bytes puts it in the initial shift state, so
// that on a stateful page (UTF-7, ISO-2022-JP) it is never read as part of a shifted sequence;
// bytes to text has no output state, and resetting the input state would misread what follows.
enum class Substitute { AsIs, InInitialShiftState };

// One conversion over a descriptor of this thread. It ends by returning the descriptor to its
// initial shift state, so the next conversion on it starts clean.
class Converter
{
public:
    explicit Converter(iconv_t handle, Substitute placement = Substitute::AsIs)
        : m_handle(handle), m_placement(placement)
    {
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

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
            if (m_placement == Substitute::InInitialShiftState)
                flush(out);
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
    Substitute m_placement;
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

// '?' as the page behind `toPageHandle` writes it; a plain '?' when the page has none.
std::string questionMarkIn(iconv_t toPageHandle)
{
    std::string mark;
    Converter toPage(toPageHandle);
    appendUtf16(mark, u'?');
    std::string converted;
    toPage.run(mark.data(), mark.size(), converted, [](int, const char *, size_t) { return size_t{2}; },
               [](std::string &) {});
    return converted.empty() ? std::string("?") : converted;
}

enum class Direction { ToUtf16, FromUtf16 };

// An open descriptor and, for text to bytes, the page's own form of '?', which stands in for every
// character the page cannot hold; worked out once, when the descriptor opens.
struct OpenDescriptor {
    iconv_t handle;
    std::string questionMark;
};

// The descriptors one thread has opened, one per code page and direction, kept until the thread
// ends. A descriptor serves one conversion at a time and never leaves its thread.
class ThreadDescriptors
{
public:
    ThreadDescriptors() = default;
    ~ThreadDescriptors()
    {
        for (const auto &entry : m_open)
            closeDescriptor(entry.second.handle);
    }
    ThreadDescriptors(const ThreadDescriptors &) = delete;
    ThreadDescriptors &operator=(const ThreadDescriptors &) = delete;

    // The descriptor for the page `iconvName` in `direction`; nullptr when iconv refuses.
    const OpenDescriptor *get(quint32 codePage, Direction direction, const char *iconvName)
    {
        const auto key = std::make_pair(codePage, direction);
        const auto found = m_open.find(key);
        if (found != m_open.end())
            return &found->second;
        const bool toUtf16 = direction == Direction::ToUtf16;
        const iconv_t handle = toUtf16 ? openDescriptor(kUtf16Native, iconvName)
                                       : openDescriptor(iconvName, kUtf16Native);
        if (handle == noDescriptor())
            return nullptr;
        OpenDescriptor opened{handle, toUtf16 ? std::string() : questionMarkIn(handle)};
        return &m_open.emplace(key, std::move(opened)).first->second;
    }

private:
    std::map<std::pair<quint32, Direction>, OpenDescriptor> m_open;
};

// This thread's descriptor for `codePage` in `direction`; nullptr for a refused page.
const OpenDescriptor *threadDescriptor(quint32 codePage, Direction direction)
{
    thread_local ThreadDescriptors descriptors;
    const char *name = iconvNameForCodePage(codePage);
    return name ? descriptors.get(codePage, direction, name) : nullptr;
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
    const OpenDescriptor *descriptor = threadDescriptor(codePage, Direction::ToUtf16);
    if (!descriptor)
        return false;
    Converter toUtf16(descriptor->handle);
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
    const OpenDescriptor *descriptor = threadDescriptor(codePage, Direction::FromUtf16);
    if (!descriptor)
        return false;
    const std::string &substitute = descriptor->questionMark;
    Converter fromUtf16(descriptor->handle, Substitute::InInitialShiftState);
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

} // namespace vk::platform
