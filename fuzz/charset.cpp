// Charset lookups: a fuzzed charset name (the input's first line) and fuzzed page bytes (the
// rest). The code page does not depend on the case of an ASCII name; the converted text never reaches past
// a zero character.
#include "gleanshot/http/CharsetTransferUtil.h"
#include "support/FuzzCheck.h"
#include "support/FuzzInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = gsfuzz::inputBytes(data, size);
    const qsizetype lineEnd = input.indexOf('\n');
    const QString name = QString::fromUtf8(lineEnd < 0 ? input : input.left(lineEnd));
    const QByteArray bytes = lineEnd < 0 ? QByteArray() : input.mid(lineEnd + 1);

    const quint32 page = CharsetTransferUtil::getCodePage(name);
    FUZZ_CHECK(page != 0);
    bool ascii = true;
    for (const QChar c : name)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)   // names compare ignoring ASCII case
        FUZZ_CHECK(CharsetTransferUtil::getCodePage(name.toLower()) == page);
    const QString text = CharsetTransferUtil::toWide(bytes, name);
    FUZZ_CHECK(!text.contains(QChar(0)));
    return 0;
}
