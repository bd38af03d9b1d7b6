#pragma once
// Listing and item pages shaped like the marketplace's shop pages, for the crawl's tests and its
// benchmark: entries in "<dt class=\"photo\">" blocks (every other one with a lazy-load picture)
// and a pager whose last anchor is the next-page link.
#include "veneerkit/platform/CodePage.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace shoppages {

// The item address of entry `entry` (from 1) of page `page`, as written on the page.
inline QString itemAddress(const QString &host, int page, int entry)
{
    return QStringLiteral("http://%1/item.htm?id=%2&amp;ns=1").arg(host).arg(page * 1000 + entry);
}

inline QString pictureAddress(const QString &host, int page, int entry)
{
    return QStringLiteral("http://%1/pic/%2-%3.jpg_160x160.jpg").arg(host).arg(page).arg(entry);
}

inline QString itemName(int page, int entry)
{
    return QStringLiteral("宝贝 %1-%2").arg(page).arg(entry);
}

inline QString listingEntry(const QString &host, int page, int entry)
{
    const QString picture = entry % 2 == 0
        ? QStringLiteral("src=\"%1\"").arg(pictureAddress(host, page, entry))
        : QStringLiteral("src=\"http://%1/blank.gif\" data-ks-lazyload=\"%2\"")
              .arg(host, pictureAddress(host, page, entry));
    return QStringLiteral("<dl class=\"item\">\n<dt class=\"photo\"><a href=\"%1\" target=\"_blank\">"
                          "<img %2 alt=\"%3\"></a></dt>\n<dd class=\"detail\"><a class=\"item-name\" "
                          "href=\"%1\">%3</a><span class=\"price\">99.00</span></dd>\n</dl>\n")
        .arg(itemAddress(host, page, entry), picture, itemName(page, entry));
}

// Page `page` with `entries` items; `nextLink` is written as it stands into the pager's
// next-page anchor (none: the pager ends without one).
inline QString listingPage(const QString &host, int page, int entries,
                           const std::optional<QString> &nextLink)
{
    QString text = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"gbk\"><title>店铺 第%1页"
                                  "</title></head>\n<body><div class=\"shop-hesper-bd\">\n")
                       .arg(page);
    for (int entry = 1; entry <= entries; ++entry)
        text += listingEntry(host, page, entry);
    text += QStringLiteral("</div>\n<div class=\"pagination\"><a class=\"page-prev\" href=\"#\">上一页</a>"
                           "<a class=\"page-cur\">%1</a>")
                .arg(page);
    if (nextLink)
        text += QStringLiteral(" <a class=\"page-next\" href=\"%1\">下一页</a>").arg(*nextLink);
    text += QStringLiteral("</div></body></html>\n");
    return text;
}

// The page's bytes as the shop sends them (GBK).
inline QByteArray gbk(const QString &text)
{
    QByteArray bytes;
    vk::platform::wideToMultiByte(936, text, &bytes);
    return bytes;
}

} // namespace shoppages
