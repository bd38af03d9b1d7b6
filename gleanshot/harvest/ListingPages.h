#pragma once
// The page readers of the shop crawl: listing pages (their item entries and their next-page link)
// and a single item page, read as plain text by fixed markers, matched case-sensitively.
// Positions count UTF-16 code units. Addresses and names are taken unchanged ("&amp;" stays).
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// One item found on a page, in the order the item list takes it.
struct ListingItem
{
    QString pictureAddress;
    QString itemAddress;
    QString name;

    friend bool operator==(const ListingItem &, const ListingItem &) = default;
};

// Every entry between "<dt class=\"photo\">" and "</dt>" that parseListingEntry accepts, in page
// order. An entry marker at position 0 counts as not found (and so ends the page).
QList<ListingItem> parseListingPage(const QString &page);

// One entry's item address (" href=\""), picture address (" data-ks-lazyload=\"", else "src=\"")
// and name (" alt=\""); nothing when one of them is missing or unterminated. With a lazy-load
// picture the name is searched from just after the item address's closing quote.
std::optional<ListingItem> parseListingEntry(const QString &entry);

// The link of the anchor that ends in ">下一页</a>", searched in the 256 characters before the
// marker; nothing when the marker is missing, the last " href=\"" there belongs to an earlier
// anchor than the last "<a ", or its value is not closed inside that window.
std::optional<QString> findNextPageLink(const QString &page);

// A single item page: the name between "<title>" and "</title>" ("name" without a title), the
// picture address from the "src=\"" after "id=\"J_ImgBooth\"". Nothing without a picture.
std::optional<ListingItem> parseSingleItemPage(const QString &itemAddress, const QString &page);

// Position of the last occurrence of pattern in text (occurrences may overlap); -1 when there is
// none or the pattern is empty.
qsizetype lastIndexOf(const QString &text, const QString &pattern);

namespace gleanshot::harvest {

// The address a next-page link leads to from the page at pageAddress: the link trimmed, every
// "&amp;" replaced by "&", then resolved against the page's address unless it begins with
// "http://" ("//host/p" takes the scheme, "/p" the page's host, "?q" the page's path, "p" the
// page's folder; a link with a scheme of its own stays as it is).
QString nextPageAddress(const QString &pageAddress, const QString &link);

} // namespace gleanshot::harvest
