#pragma once
// A marketplace-shaped shop written as static files, for a real web server to serve on loopback.
//
// Two hosts: the shop (listing pages, item pages, pictures, the login page) and the description
// host (the description scripts). Host names are loopback addresses, so no resolver is involved.
// The shop has:
//  - a home page (its text is never read) and the whole-shop search pages
//    "/search.htm?search=y&v=1" and "...&pageNo=N", whose next-page links are written with
//    "&amp;" on some pages and as absolute addresses on others;
//  - a category "/category-7.htm" of its own pages (the category items are a part of the shop's);
//  - a members-only category "/members.htm", answered 403 unless the login cookie is sent;
//  - "/login.htm", which sets that cookie;
//  - item pages in GBK with a main picture (JPEG or PNG), detail pictures (JPEG) and a description
//    script whose pictures are GIF, PNG and JPEG; one item page has no title, one item is listed
//    under an address that redirects to its page;
//  - the thumbnails the listing entries point at.
// The server configuration (which file answers which address, gzip, the cookie rule) is written
// by the NginxServer fixture from the routes below.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace gstest {

// One picture of an item as the site holds it.
struct SitePicture
{
    QString address;   // the address the item page (or description) leads a harvester to fetch
    QString file;      // the file on disk that the address is answered from
    int kind = 0;      // 0 main, 1 detail, 2 description
};

// One item of the shop.
struct SiteItem
{
    QString name;             // the name as the listing entry gives it (alt text)
    QString pageTitle;        // the item page's title ("" when the page has none)
    QString itemAddress;      // the address the listing entry links to
    QString thumbnailAddress; // the picture address of the listing entry
    QList<SitePicture> pictures; // in the order an item page reader finds them
    bool membersOnly = false; // listed only on the members-only category pages
};

struct ShopSiteOptions
{
    int searchPages = 3;      // listing pages of the whole shop
    int itemsPerPage = 4;     // entries on each of those pages
    int categoryPages = 2;    // pages of the category (its items are the shop's first ones)
    int membersPages = 2;     // pages of the members-only category
    int itemsPerMembersPage = 2;
    int detailPictures = 2;   // per item
    int descriptionPictures = 3; // per item (GIF, PNG, JPEG in turn)
    // 0: real pictures of varied sizes drawn with Qt. > 0: every picture is a JPEG-headed blob of
    // this many bytes (for benchmarks, where decoding does not matter but size does).
    int pictureBytes = 0;
    // > 0: the server sends the first item's pictures at this many bytes a second, so a run is
    // sure to be still at its first item a moment after it starts (for pause and close tests).
    int firstItemBytesPerSecond = 0;
};

class ShopSite
{
public:
    // shopHost and descriptionHost: "127.a.b.c" addresses the server listens on.
    ShopSite(QString root, QString shopHost, QString descriptionHost, ShopSiteOptions options = {});

    // Writes every file below root/shop and root/desc. Returns false (with errorText()) when a
    // file cannot be written.
    bool write();
    QString errorText() const { return m_error; }

    QString root() const { return m_root; }
    QString shopRoot() const { return m_root + QStringLiteral("/shop"); }
    QString descriptionRoot() const { return m_root + QStringLiteral("/desc"); }
    QString shopHost() const { return m_shopHost; }
    QString descriptionHost() const { return m_descriptionHost; }

    // Addresses a user would type.
    QString shopAddress() const;      // the shop's home page
    QString categoryAddress() const;  // the category's first page
    QString membersAddress() const;   // the members-only category's first page
    QString loginAddress() const;
    QString itemAddress(int index) const { return m_items.at(index).itemAddress; }

    // The login cookie the login page sets and the members pages ask for.
    static QByteArray loginCookieName() { return "shoplogin"; }
    static QByteArray loginCookieValue() { return "member-ok"; }

    // Every item, shop items first in listing order, then the members-only ones.
    const QList<SiteItem> &items() const { return m_items; }
    // The items of the whole-shop listing, of the category and of the members category, in order.
    QList<SiteItem> shopItems() const;
    QList<SiteItem> categoryItems() const;
    QList<SiteItem> membersItems() const;
    // Index (into items()) of the item whose page has no title, and of the redirected item.
    int untitledItem() const { return 1; }
    int redirectedItem() const { return 2; }
    // The path the redirected item's listing address asks for, and where it is sent.
    QString redirectPath() const;
    QString redirectTarget() const;

    const ShopSiteOptions &options() const { return m_options; }

private:
    void planItems();
    SiteItem planItem(int index, bool membersOnly);
    QByteArray listingPage(const QList<SiteItem> &items, int page, int pageCount,
                           const QString &basePath, bool absoluteNext) const;
    QByteArray itemPage(const SiteItem &item, int index) const;
    QByteArray descriptionScript(const SiteItem &item) const;
    QByteArray pictureBytes(int seed, const QString &format, int width, int height) const;
    bool writeFile(const QString &path, const QByteArray &bytes);
    bool writeListings();
    bool writeItems();

    QString m_root;
    QString m_shopHost;
    QString m_descriptionHost;
    ShopSiteOptions m_options;
    QList<SiteItem> m_items;
    QString m_error;
};

// Every file below a folder (a run folder, a grab folder), by its path relative to the folder, with
// its bytes: what a harvest wrote, to be compared with the site's files.
QMap<QString, QByteArray> filesBelow(const QString &folder);

// A GIF89a of `width` × `height` pixels; `pixel(x, y)` gives a palette index 0..127 into
// `palette` (128 RGB colours). Written uncompressed (LZW codes that never grow past 8 bits).
QByteArray encodeGif(int width, int height, const QList<quint32> &palette,
                     int (*pixel)(int x, int y, int seed), int seed);

} // namespace gstest
