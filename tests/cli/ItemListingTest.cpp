// The lines of `list` for names that carry the formats' own separators.
#include "gleanshot/cli/ItemListing.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using gleanshot::cli::ListFormat;
using gleanshot::cli::listHeader;
using gleanshot::cli::listLine;

// The address holds a literal &amp; that both formats must pass through undecoded.
const ListingItem kPlain{QStringLiteral("http://s/p.jpg"), QStringLiteral("http://s/i.htm?id=1&amp;ns=1"),
                         QStringLiteral("连衣裙")};
// The name carries a quote, a comma, a tab and a line break, and the picture address a comma, so
// each format meets its own separators.
const ListingItem kAwkward{QStringLiteral("http://s/p,2.jpg"), QStringLiteral("http://s/i.htm"),
                           QStringLiteral("a \"big\", red\tcoat\nnew")};

TEST(ItemListingTest, SeparatorsInsideFieldsAreKeptApart)
{
    // Text output turns the tab and the line break into spaces, which loses them but keeps one
    // item per line. CSV keeps them, puts the field in quotes and doubles the quotes inside;
    // fields without special characters stay unquoted.
    const std::tuple<ListFormat, const ListingItem *, const char *> cases[] = {
        {ListFormat::Text, &kPlain, "3\t连衣裙\thttp://s/i.htm?id=1&amp;ns=1\thttp://s/p.jpg\n"},
        {ListFormat::Text, &kAwkward, "3\ta \"big\", red coat new\thttp://s/i.htm\thttp://s/p,2.jpg\n"},
        {ListFormat::Csv, &kPlain, "3,连衣裙,http://s/i.htm?id=1&amp;ns=1,http://s/p.jpg\r\n"},
        {ListFormat::Csv, &kAwkward, "3,\"a \"\"big\"\", red\tcoat\nnew\",http://s/i.htm,\"http://s/p,2.jpg\"\r\n"},
    };
    for (const auto &[format, item, expected] : cases)
        EXPECT_EQ(listLine(format, 3, *item).toStdString(), std::string(expected));
    EXPECT_EQ(listHeader(ListFormat::Csv), QByteArray("position,name,item_address,picture_address\r\n"));
    EXPECT_TRUE(listHeader(ListFormat::Text).isEmpty());
    EXPECT_TRUE(listHeader(ListFormat::JsonLines).isEmpty());
}

TEST(ItemListingTest, JsonLineIsOneLineThatReadsBack)
{
    const QByteArray line = listLine(ListFormat::JsonLines, 12, kAwkward);
    ASSERT_TRUE(line.endsWith('\n'));
    // The line break inside the name has to be written as an escape; a raw one would make the
    // count 2 and split the record for line-by-line readers.
    EXPECT_EQ(line.count('\n'), 1);
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    EXPECT_EQ(object["position"].toInt(), 12);
    EXPECT_EQ(object["name"].toString(), kAwkward.name);
    EXPECT_EQ(object["itemAddress"].toString(), kAwkward.itemAddress);
    EXPECT_EQ(object["pictureAddress"].toString(), kAwkward.pictureAddress);
}

} // namespace
