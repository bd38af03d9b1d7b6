// The listing page readers: parseListingPage, parseListingEntry and findNextPageLink over a fuzzed
// page (read as UTF-8, and as Latin-1 so that every byte value stands for one character), the
// next-page address built from what was found, and lastIndexOf against a plain backward scan.
// Every value read is text of the page up to a closing quote, so it holds no quote itself.
#include "gleanshot/harvest/ListingPages.h"
#include "support/FuzzCheck.h"
#include "support/FuzzInputs.h"

namespace {

const QString kPageAddress = QStringLiteral("http://shop1.example/search.htm?page=1");
const QChar kQuote = QLatin1Char('"');

bool isQuotedValue(const QString &value, const QString &page)
{
    return !value.contains(kQuote) && page.contains(value);
}

// The first position, from the end, where pattern matches; -1 for none or an empty pattern.
qsizetype plainLastIndexOf(const QString &text, const QString &pattern)
{
    if (pattern.isEmpty())
        return -1;
    for (qsizetype at = text.size() - pattern.size(); at >= 0; --at) {
        if (QStringView(text).sliced(at, pattern.size()) == pattern)
            return at;
    }
    return -1;
}

void checkItem(const ListingItem &item, const QString &page)
{
    FUZZ_CHECK(isQuotedValue(item.itemAddress, page));
    FUZZ_CHECK(isQuotedValue(item.pictureAddress, page));
    FUZZ_CHECK(isQuotedValue(item.name, page));
}

void checkListingPage(const QString &page)
{
    const QList<ListingItem> items = parseListingPage(page);
    FUZZ_CHECK(items.size() <= page.count(QStringLiteral("<dt class=\"photo\">")));
    for (const ListingItem &item : items)
        checkItem(item, page);

    if (const auto entry = parseListingEntry(page))
        checkItem(*entry, page);

    if (const auto link = findNextPageLink(page)) {
        FUZZ_CHECK(isQuotedValue(*link, page));
        FUZZ_CHECK(link->size() <= 256);
        const QString next = gleanshot::harvest::nextPageAddress(kPageAddress, *link);
        FUZZ_CHECK(!next.isEmpty());
    }
}

void checkLastIndexOf(const QString &text, const QString &pattern)
{
    FUZZ_CHECK(lastIndexOf(text, pattern) == plainLastIndexOf(text, pattern));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = gsfuzz::inputBytes(data, size);
    checkListingPage(QString::fromUtf8(bytes));
    checkListingPage(QString::fromLatin1(bytes));

    // text, then the pattern searched in it
    const std::vector<QByteArray> parts = gsfuzz::splitParts(bytes, 2);
    if (parts.size() == 2 && parts[1].size() <= 64)
        checkLastIndexOf(QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]));
    return 0;
}
