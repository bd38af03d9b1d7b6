// The crawl's page readers, a table per reader with the marker edge cases, plus listing pages
// shaped like the shop's own (40 entries and a pager).
#include "ShopPages.h"

#include "gleanshot/harvest/ListingPages.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// Feeds short hand-written pages to the crawl's text readers and compares the results, mostly one
// table and one loop per reader, with a text that names the failing row. The readers take strings
// and return values, so the tests share only constants and small page builders and can run in any
// order. Together they cover the way from page to next page: entries are cut out and read, the
// pager link is found as written, and nextPageAddress turns it into a full address. This printer
// stands outside the unnamed namespace so that GoogleTest finds it by argument lookup and shows
// items readably.
void PrintTo(const ListingItem &item, std::ostream *out)
{
    *out << "{" << item.pictureAddress.toStdString() << ", " << item.itemAddress.toStdString() << ", "
         << item.name.toStdString() << "}";
}

namespace {

using Item = std::optional<ListingItem>;

// An expected nullopt means that the whole entry is refused; there is no result with only some of
// the three values filled in.
struct EntryCase
{
    const char *what;
    QString entry;
    Item expected;
};

TEST(ParseListingEntry, Table)
{
    // The two "before"/"after" rows differ only in the picture attribute: with data-ks-lazyload
    // the alt is looked for after the item address, with src from the start of the entry. Once a
    // lazy-load attribute is present it decides alone, so an unclosed one refuses the entry
    // although a good src is there. Attribute names need a real blank in front; a tab does not do.
    // In the row of empty values QString() stands for found but empty, as Qt treats null and empty
    // strings as equal in a comparison.
    const EntryCase cases[] = {
        {"picture from src, name from alt",
         QStringLiteral("<a href=\"http://i/1\"><img src=\"http://p/1.jpg\" alt=\"连衣裙\"></a>"),
         ListingItem{QStringLiteral("http://p/1.jpg"), QStringLiteral("http://i/1"), QStringLiteral("连衣裙")}},
        {"lazy-load picture wins over src",
         QStringLiteral("<a href=\"http://i/2\"><img src=\"http://p/blank.gif\" data-ks-lazyload=\"http://p/2.jpg\" alt=\"裙\"></a>"),
         ListingItem{QStringLiteral("http://p/2.jpg"), QStringLiteral("http://i/2"), QStringLiteral("裙")}},
        {"lazy-load: name searched after the item address",
         QStringLiteral(" alt=\"before\"<a href=\"http://i/3\"><img data-ks-lazyload=\"http://p/3.jpg\" alt=\"after\">"),
         ListingItem{QStringLiteral("http://p/3.jpg"), QStringLiteral("http://i/3"), QStringLiteral("after")}},
        {"src: name searched from the start",
         QStringLiteral(" alt=\"before\"<a href=\"http://i/3\"><img src=\"http://p/3.jpg\" alt=\"after\">"),
         ListingItem{QStringLiteral("http://p/3.jpg"), QStringLiteral("http://i/3"), QStringLiteral("before")}},
        {"&amp; kept as written",
         QStringLiteral("<a href=\"http://i/item.htm?id=1&amp;x=2\"><img src=\"http://p/a&amp;b.jpg\" alt=\"A&amp;B\">"),
         ListingItem{QStringLiteral("http://p/a&amp;b.jpg"), QStringLiteral("http://i/item.htm?id=1&amp;x=2"),
                     QStringLiteral("A&amp;B")}},
        {"href at position 0", QStringLiteral(" href=\"http://i/4\" src=\"p4\" alt=\"n4\""),
         ListingItem{QStringLiteral("p4"), QStringLiteral("http://i/4"), QStringLiteral("n4")}},
        {"empty values are values", QStringLiteral("<a href=\"\"><img src=\"\" alt=\"\">"),
         ListingItem{QString(), QString(), QString()}},
        {"no href", QStringLiteral("<a><img src=\"http://p/5.jpg\" alt=\"n\">"), std::nullopt},
        {"href without blank before it", QStringLiteral("<a\thref=\"http://i/5\"><img src=\"p\" alt=\"n\">"),
         std::nullopt},
        {"href not closed", QStringLiteral("<a href=\"http://i/6"), std::nullopt},
        {"no picture at all", QStringLiteral("<a href=\"http://i/7\"><img alt=\"n\">"), std::nullopt},
        {"lazy-load not closed, src ignored",
         QStringLiteral("<a href=\"http://i/8\"><img src=\"http://p/8.jpg\" alt=\"n\" data-ks-lazyload=\"x"),
         std::nullopt},
        {"missing alt", QStringLiteral("<a href=\"http://i/9\"><img src=\"http://p/9.jpg\"></a>"), std::nullopt},
        {"alt without blank before it", QStringLiteral("<a href=\"http://i/9\"><img src=\"p\"alt=\"n\">"),
         std::nullopt},
        {"lazy-load: only alt is before the item address",
         QStringLiteral(" alt=\"before\"<a href=\"http://i/10\"><img data-ks-lazyload=\"http://p/10.jpg\">"),
         std::nullopt},
        {"alt not closed", QStringLiteral("<a href=\"http://i/11\"><img src=\"p\" alt=\"n"), std::nullopt},
    };
    for (const EntryCase &c : cases)
        EXPECT_EQ(parseListingEntry(c.entry), c.expected) << c.what;
}

struct PageCase
{
    const char *what;
    QString page;
    QList<ListingItem> expected;
};

// Each entry text belongs to the item constant of the same letter below; change the two together.
const QString kEntryA = QStringLiteral("<a href=\"http://i/a\"><img src=\"http://p/a.jpg\" alt=\"A\"></a>");
const QString kEntryB = QStringLiteral("<a href=\"http://i/b\"><img src=\"http://p/b.jpg\" alt=\"B\"></a>");
const ListingItem kItemA{QStringLiteral("http://p/a.jpg"), QStringLiteral("http://i/a"), QStringLiteral("A")};
const ListingItem kItemB{QStringLiteral("http://p/b.jpg"), QStringLiteral("http://i/b"), QStringLiteral("B")};

// Wraps content in the exact start and end markers the page reader looks for. Called first in a
// page it puts the marker at position 0, where it is not seen, so rows that expect items put a
// blank or a tag in front.
QString dt(const QString &content)
{
    return QStringLiteral("<dt class=\"photo\">") + content + QStringLiteral("</dt>");
}

TEST(ParseListingPage, Table)
{
    // Has an address and a picture but no alt, so it fails as an entry while its markers are
    // intact; the reader must go on to the next one.
    const QString bad = QStringLiteral("<a href=\"http://i/x\"><img src=\"http://p/x.jpg\"></a>");
    // A refused entry and a broken one differ: the first is passed over, while a missing </dt>
    // stops the reading, keeping what was found before it. In the row with the empty entry,
    // kEntryB follows the closing </dt> and must not be borrowed to fill it.
    const PageCase cases[] = {
        {"two entries in page order", QStringLiteral("<dl>") + dt(kEntryA) + QStringLiteral("<dd/>") + dt(kEntryB),
         {kItemA, kItemB}},
        {"first entry marker at position 0: nothing", dt(kEntryA) + dt(kEntryB), {}},
        {"an entry without alt is skipped, the others are taken", QStringLiteral(" ") + dt(kEntryA) + dt(bad) + dt(kEntryB),
         {kItemA, kItemB}},
        {"an entry without its </dt> ends the page",
         QStringLiteral(" ") + dt(kEntryA) + QStringLiteral("<dt class=\"photo\">") + kEntryB, {kItemA}},
        {"an entry's own markers stay inside it",
         QStringLiteral(" <dt class=\"photo\"></dt>") + kEntryB, {}},
        {"no entries", QStringLiteral("<html><body>空</body></html>"), {}},
        {"empty page", QString(), {}},
    };
    for (const PageCase &c : cases)
        EXPECT_EQ(parseListingPage(c.page), c.expected) << c.what;
}

TEST(ParseListingPage, ShopShapedPageGivesAllFortyEntriesInOrder)
{
    // Page number and entry number are built into every value, so entry 1 of page 3 has id 3001
    // and picture 3-1, and a mixed-up order or page would show.
    const QString page = shoppages::listingPage(QStringLiteral("shop.example"), 3, 40,
                                                QStringLiteral("http://shop.example/search.htm?pageNo=4"));
    const QList<ListingItem> items = parseListingPage(page);
    // An ASSERT, because front() and back() below must not be called on an empty list.
    ASSERT_EQ(items.size(), 40);
    // The size ending of the thumbnail and the &amp; in the address come through unchanged; the
    // entry reader does no decoding.
    EXPECT_EQ(items.front(), (ListingItem{QStringLiteral("http://shop.example/pic/3-1.jpg_160x160.jpg"),
                                          QStringLiteral("http://shop.example/item.htm?id=3001&amp;ns=1"),
                                          QStringLiteral("宝贝 3-1")}));
    EXPECT_EQ(items.back().name, QStringLiteral("宝贝 3-40"));
    EXPECT_EQ(findNextPageLink(page), QStringLiteral("http://shop.example/search.htm?pageNo=4"));
}

struct LinkCase
{
    const char *what;
    QString page;
    std::optional<QString> expected;
};

// A page in which " href=\"L\"" ends `gap` characters before ">下一页</a>".
QString anchorWithGap(int gap)
{
    // The gap is filled with x, so it holds no quote, blank or further attribute that could change
    // which href is found.
    return QStringLiteral("<html><a class=\"next\" href=\"L\"") + QString(gap, QLatin1Char('x'))
           + QStringLiteral(">下一页</a>");
}

TEST(FindNextPageLink, Table)
{
    const int hrefAttribute = 9; // " href=\"L\"" is 9 characters, ending where the gap starts
    // The reach is measured from the start of the attribute: a gap of 256 - 9 = 247 puts it
    // exactly 256 characters before the marker and is accepted, while 248 puts it at 257 and is
    // refused. The href must also belong to the anchor that holds the marker: in the row with
    // "p2", a later anchor without href gives no link, not the one before it.
    const LinkCase cases[] = {
        {"the link, &amp; left for the crawl",
         QStringLiteral("<div><a href=\"p1\">1</a> <a class=\"page-next\" href=\"http://s/search.htm?pageNo=2&amp;x=1\">下一页</a>"),
         QStringLiteral("http://s/search.htm?pageNo=2&amp;x=1")},
        {"no marker", QStringLiteral("<a href=\"p2\">下页</a>"), std::nullopt},
        {"marker at position 0", QStringLiteral(">下一页</a><a href=\"p2\">"), std::nullopt},
        {"href exactly 256 before the marker", anchorWithGap(256 - hrefAttribute), QStringLiteral("L")},
        {"href 257 before the marker", anchorWithGap(257 - hrefAttribute), std::nullopt},
        {"the last href before the marker", QStringLiteral("<a href=\"p1\">1</a><a href=\"p3\">下一页</a>"),
         QStringLiteral("p3")},
        {"an anchor without href after the last href",
         QStringLiteral("<a href=\"p2\">2</a><a class=\"next\">下一页</a>"), std::nullopt},
        {"value not closed before the marker", QStringLiteral("<a href=\"p2>下一页</a>\""), std::nullopt},
        {"only the first marker counts",
         QStringLiteral("<a class=\"x\">下一页</a><a href=\"p9\">下一页</a>"), std::nullopt},
    };
    for (const LinkCase &c : cases)
        EXPECT_EQ(findNextPageLink(c.page), c.expected) << c.what;
}

struct ItemPageCase
{
    const char *what;
    QString page;
    Item expected;
};

TEST(ParseSingleItemPage, Table)
{
    // The item address is handed in by the caller and comes back unchanged in the result; it is
    // not read from the page.
    const QString address = QStringLiteral("http://i/item.htm?id=7");
    // Returns the optional type itself, so rows with an item and rows with nullopt fit the same
    // column.
    auto item = [&](const char *picture, const QString &name) {
        return Item(ListingItem{QString::fromLatin1(picture), address, name});
    };
    const QString booth = QStringLiteral("<div id=\"J_ImgBooth\"><img src=\"http://p/7.jpg_310x310.jpg\"></div>");
    // The title decides where the search for the picture block begins: a block that lies only
    // before a closed title is not found. Without a usable title the name falls back to "name" and
    // the picture is still taken, but an empty title is kept as an empty name. An empty src
    // refuses the page, unlike in a listing entry, where it counts as a value.
    const ItemPageCase cases[] = {
        {"name from the title, picture as written",
         QStringLiteral("<html><title>新款连衣裙</title>") + booth, item("http://p/7.jpg_310x310.jpg", QStringLiteral("新款连衣裙"))},
        {"no title: \"name\"", QStringLiteral("<html>") + booth, item("http://p/7.jpg_310x310.jpg", QStringLiteral("name"))},
        {"title at position 0 does not count",
         QStringLiteral("<title>T</title>") + booth, item("http://p/7.jpg_310x310.jpg", QStringLiteral("name"))},
        {"title not closed: \"name\"", QStringLiteral("<html><title>T") + booth,
         item("http://p/7.jpg_310x310.jpg", QStringLiteral("name"))},
        {"empty title", QStringLiteral("<html><title></title>") + booth, item("http://p/7.jpg_310x310.jpg", QString())},
        {"picture block at position 0", QStringLiteral("id=\"J_ImgBooth\"><img src=\"http://p/7.jpg\">"), std::nullopt},
        {"picture block only before the title",
         QStringLiteral("<html>") + booth + QStringLiteral("<title>T</title>"), std::nullopt},
        {"no picture block", QStringLiteral("<html><title>T</title><img src=\"http://p/x.jpg\">"), std::nullopt},
        {"no src after the block", QStringLiteral("<html><title>T</title><div id=\"J_ImgBooth\"></div>"), std::nullopt},
        {"empty src", QStringLiteral("<html><div id=\"J_ImgBooth\"><img src=\"\"></div>"), std::nullopt},
        {"src not closed", QStringLiteral("<html><div id=\"J_ImgBooth\"><img src=\"http://p/7.jpg"), std::nullopt},
    };
    for (const ItemPageCase &c : cases)
        EXPECT_EQ(parseSingleItemPage(address, c.page), c.expected) << c.what;
}

TEST(LastIndexOf, Table)
{
    struct Case
    {
        QString text, pattern;
        qsizetype expected;
    };
    // The result is the start of the last match, and matches may overlap: in "aaa" the pattern
    // "aa" fits at 0 and at 1, so 1 is expected. An empty pattern counts as not found, as does one
    // longer than the text.
    const Case cases[] = {
        {QStringLiteral("aaa"), QStringLiteral("aa"), 1}, // overlapping occurrences
        {QStringLiteral("<a x<a y"), QStringLiteral("<a "), 4},
        {QStringLiteral("<a "), QStringLiteral("<a "), 0},
        {QStringLiteral("abc"), QStringLiteral("x"), -1},
        {QStringLiteral("ab"), QStringLiteral("abc"), -1},
        {QString(), QStringLiteral("a"), -1},
        {QStringLiteral("abc"), QString(), -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lastIndexOf(c.text, c.pattern), c.expected) << c.text.toStdString() << " / " << c.pattern.toStdString();
}

TEST(NextPageAddress, Table)
{
    // The page is the address on which the link was found; relative links are resolved against it.
    struct Case
    {
        const char *page;
        QString link;
        const char *expected;
    };
    // Outer blanks are removed and &amp; becomes & in the result. The rows then go through the
    // relative forms: "//o/list.htm" keeps only the scheme, "/c" keeps host and port 8080,
    // "list.htm?pageNo=2" replaces the last path part, and "?pageNo=2" keeps the whole path. A
    // host without a path gets the missing slash. A blank link gives the page's own address, so
    // whoever follows it gets the same page again.
    const Case cases[] = {
        {"http://h/search.htm?pageNo=1", QStringLiteral("http://o/x?a=1&amp;b=2&amp;c=3"), "http://o/x?a=1&b=2&c=3"},
        {"http://h/search.htm?pageNo=1", QStringLiteral("  http://h/p2  "), "http://h/p2"},
        {"http://h/search.htm?pageNo=1", QStringLiteral(" /search.htm?pageNo=2&amp;s=1\t"), "http://h/search.htm?pageNo=2&s=1"},
        {"http://h/search.htm?pageNo=1", QStringLiteral("//o/list.htm"), "http://o/list.htm"},
        {"http://h/shop/list.htm?pageNo=1", QStringLiteral("?pageNo=2"), "http://h/shop/list.htm?pageNo=2"},
        {"http://h/shop/list.htm?pageNo=1", QStringLiteral("list.htm?pageNo=2"), "http://h/shop/list.htm?pageNo=2"},
        {"http://h", QStringLiteral("p2.htm"), "http://h/p2.htm"},
        {"http://h:8080/a/b", QStringLiteral("/c"), "http://h:8080/c"},
        {"http://h/a", QStringLiteral("https://o/p"), "https://o/p"},
        {"http://h/a?x=1", QStringLiteral(" "), "http://h/a?x=1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gleanshot::harvest::nextPageAddress(QString::fromLatin1(c.page), c.link), QString::fromLatin1(c.expected))
            << c.page << " + " << c.link.toStdString();
}

} // namespace
