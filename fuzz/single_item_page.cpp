// The single item page reader: parseSingleItemPage over a fuzzed page (read as UTF-8, and as
// Latin-1 so that every byte value stands for one character). A picture address is the non-empty
// value of a "src" attribute of the page; the item address comes back unchanged; the name is the
// title's text or "name".
#include "gleanshot/harvest/ListingPages.h"
#include "support/FuzzCheck.h"
#include "support/FuzzInputs.h"

namespace {

const QString kItemAddress = QStringLiteral("http://item.example/item.htm?id=1");

void checkItemPage(const QString &page)
{
    const auto item = parseSingleItemPage(kItemAddress, page);
    if (!item)
        return;
    FUZZ_CHECK(item->itemAddress == kItemAddress);
    FUZZ_CHECK(!item->pictureAddress.isEmpty());
    FUZZ_CHECK(!item->pictureAddress.contains(QLatin1Char('"')));
    FUZZ_CHECK(page.contains(QStringLiteral("src=\"") + item->pictureAddress + QLatin1Char('"')));
    FUZZ_CHECK(item->name == QLatin1String("name")
               || page.contains(QStringLiteral("<title>") + item->name + QStringLiteral("</title>")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = gsfuzz::inputBytes(data, size);
    checkItemPage(QString::fromUtf8(bytes));
    checkItemPage(QString::fromLatin1(bytes));
    return 0;
}
