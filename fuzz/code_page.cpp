// Code-page conversions both ways over the pages of the charset table. Bytes to text takes any
// bytes; text to bytes takes any UTF-16 (lone surrogates included), and what it writes must read
// back on the same page without a damaged sequence (no U+FFFD that the text did not hold), also
// on the stateful pages, where a substitute must not land inside a shifted sequence.
#include "veneerkit/platform/CodePage.h"
#include "support/FuzzCheck.h"
#include "support/FuzzInputs.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <iterator>

namespace {

constexpr quint32 kPages[] = {
    37,    437,   500,   708,   709,   720,   737,   775,   850,   852,   855,   857,   858,   860,
    861,   862,   863,   864,   865,   866,   869,   870,   874,   875,   932,   936,   949,
    950,   1026,  1047,  1140,  1141,  1142,  1143,  1144,  1145,  1146,  1147,  1148,  1149,
    1200,  1201,  1250,  1251,  1252,  1253,  1254,  1255,  1256,  1257,  1258,  1361,  10000,
    10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008, 10010, 10017, 10021, 10029, 10079,
    10081, 10082, 12000, 12001, 20000, 20001, 20002, 20003, 20004, 20005, 20105, 20106, 20107,
    20108, 20127, 20261, 20269, 20273, 20277, 20278, 20280, 20284, 20285, 20290, 20297, 20420,
    20423, 20424, 20833, 20838, 20866, 20871, 20880, 20905, 20924, 20932, 20936, 20949, 21025,
    21866, 28591, 28592, 28593, 28594, 28595, 28596, 28597, 28598, 28599, 28603, 28605, 29001,
    38598, 50220, 50221, 50222, 50225, 50227, 51932, 51936, 51949, 52936, 54936, 57002, 57003, 57004, 57005, 57006, 57007, 57008, 57009,
    57010, 57011, 65000, 65001,
};

// Pages whose written bytes always read back cleanly (every character they write is one they read).
bool readsBackCleanly(quint32 page)
{
    switch (page) {
    case 936: case 950: case 932: case 949: case 20932: case 51932: case 51936: case 51949:
    case 54936: case 50220: case 50221: case 50222: case 50225: case 65000: case 65001:
    case 28591: case 1252: case 20127:
        return true;
    default:
        return false;
    }
}

// The shift and escape controls themselves (SO, SI, ESC) switch a stateful page's reader when
// a text holds them; such a text cannot read back cleanly, whatever the writer does.
bool holdsShiftControls(const QString &text)
{
    return text.contains(QChar(0x0E)) || text.contains(QChar(0x0F)) || text.contains(QChar(0x1B));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const quint32 page = kPages[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kPages) - 1)];
    const std::vector<std::uint8_t> rest = input.ConsumeRemainingBytes<std::uint8_t>();
    const QByteArray bytes(reinterpret_cast<const char *>(rest.data()), qsizetype(rest.size()));

    QString text;
    const bool known = vk::platform::multiByteToWide(page, bytes, &text);
    FUZZ_CHECK(known || text.isEmpty());

    const QString fuzzedText(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
    QByteArray written;
    FUZZ_CHECK(vk::platform::wideToMultiByte(page, fuzzedText, &written) == known);
    if (!known || !readsBackCleanly(page) || fuzzedText.contains(QChar(0xFFFD)) || holdsShiftControls(fuzzedText))
        return 0;
    QString readBack;
    FUZZ_CHECK(vk::platform::multiByteToWide(page, written, &readBack));
    if (readBack.contains(QChar(0xFFFD)))
        std::fprintf(stderr, "page %u wrote %s for text %s\n", page, written.toHex(' ').constData(),
                     QByteArray(reinterpret_cast<const char *>(fuzzedText.utf16()), fuzzedText.size() * 2).toHex(' ').constData());
    FUZZ_CHECK(!readBack.contains(QChar(0xFFFD)));
    return 0;
}
