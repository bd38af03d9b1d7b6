/*
 * Plans a small shop in memory and writes it to disk as GBK pages, description scripts and
 * pictures. The constructor fixes each item's name, addresses and picture files; write() renders
 * everything from that same plan, so what a test expects and what the pages link to agree. Shop
 * items come first in m_items and members-only items after them, and the list getters cut by
 * position. Output goes below "shop" and "desc" in the root folder, one for each host. Picture
 * content follows from seed, format and size, or from the seed and a fixed byte count when the
 * options set one.
 */
#include "support/ShopSite.h"

#include "veneerkit/platform/CodePage.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

namespace gstest {

namespace {

constexpr quint32 kGbkCodePage = 936;

// Item names as a shop writes them; one holds a "/" that names of folders cannot carry.
const char16_t *const kNames[] = {
    u"春季新款连衣裙", u"纯棉T恤/短袖",  u"休闲牛仔裤",   u"羊毛针织开衫", u"真丝围巾",
    u"运动跑步鞋",     u"帆布双肩包",    u"复古太阳镜",   u"加厚羽绒服",   u"亚麻衬衫",
    u"高腰半身裙",     u"男士皮带",      u"儿童卫衣",     u"蕾丝睡衣",     u"防晒帽",
};

// The pages declare gbk as their charset, so their text has to be converted before it reaches
// writeFile().
QByteArray gbk(const QString &text)
{
    QByteArray bytes;
    vk::platform::wideToMultiByte(kGbkCodePage, text, &bytes);
    return bytes;
}

// Gives a palette index from 0 to 127, equal within blocks of 4 by 4 pixels. At x 40, y 20 with
// seed 3 it is 10 + 5 + 21 = 36.
int gradientPixel(int x, int y, int seed)
{
    return (x / 4 + y / 4 + seed * 7) % 128;
}

} // namespace

// Keys are paths relative to the folder, in sorted order. A file that cannot be opened is still
// listed, with empty bytes.
QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files.insert(QDir(folder).relativeFilePath(path), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return files;
}

// Writes the GIF by hand with LZW codes that never refer to earlier pixels, so the data is valid
// but not compressed. The pixel function supplies a palette index for each position.
QByteArray encodeGif(int width, int height, const QList<quint32> &palette,
                     int (*pixel)(int x, int y, int seed), int seed)
{
    QByteArray out("GIF89a");
    // GIF stores 16-bit numbers low byte first: 300 becomes 0x2C 0x01.
    auto word = [&out](int value) {
        out.append(char(value & 0xFF));
        out.append(char((value >> 8) & 0xFF));
    };
    word(width);
    word(height);
    out.append(char(0xF6)); // global colour table of 2^(6+1) = 128 entries
    out.append(char(0));
    out.append(char(0));
    // The flags byte above promises 128 colours, so that many are written; value() gives 0, black,
    // where the palette is shorter.
    for (int i = 0; i < 128; ++i) {
        const quint32 rgb = palette.value(i);
        out.append(char((rgb >> 16) & 0xFF));
        out.append(char((rgb >> 8) & 0xFF));
        out.append(char(rgb & 0xFF));
    }
    // Starts the image block: position 0,0, the full size, and a zero flags byte for no colour
    // table of its own.
    out.append(',');
    word(0);
    word(0);
    word(width);
    word(height);
    out.append(char(0));
    out.append(char(7)); // minimum code size: codes start 8 bits wide

    // Every pixel is one 8-bit code; a clear code (128) every 100 codes keeps the decoder's table
    // from reaching 256 entries, so the codes never widen. The stream ends with 129.
    QByteArray codes;
    int sinceClear = 0;
    codes.append(char(128));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // After a clear the first free table entry is 130, and 100 codes add at most 99
            // entries, so the highest is 228.
            if (sinceClear == 100) {
                codes.append(char(128));
                sinceClear = 0;
            }
            // The mask keeps a pixel below 128, where the clear and end codes begin.
            codes.append(char(pixel(x, y, seed) & 0x7F));
            ++sinceClear;
        }
    }
    codes.append(char(129));
    // The length in front of each block is one byte, so 600 code bytes are split into 255, 255 and
    // 90.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    // A block of length zero ends the picture data, and the semicolon ends the file.
    out.append(char(0));
    out.append(';');
    return out;
}

ShopSite::ShopSite(QString root, QString shopHost, QString descriptionHost, ShopSiteOptions options)
    : m_root(std::move(root)), m_shopHost(std::move(shopHost)),
      m_descriptionHost(std::move(descriptionHost)), m_options(options)
{
    // Planning reads the host and the options, so it has to follow the member initialisers.
    planItems();
}

QString ShopSite::shopAddress() const
{
    return QStringLiteral("http://%1/index.htm").arg(m_shopHost);
}

QString ShopSite::categoryAddress() const
{
    return QStringLiteral("http://%1/category-7.htm").arg(m_shopHost);
}

QString ShopSite::membersAddress() const
{
    return QStringLiteral("http://%1/members.htm").arg(m_shopHost);
}

QString ShopSite::loginAddress() const
{
    return QStringLiteral("http://%1/login.htm").arg(m_shopHost);
}

// The path has to fit the /go/ rule of the nginx configuration, which sends /go/i5.htm on to
// /item/i5.htm, the form that redirectTarget() returns.
QString ShopSite::redirectPath() const
{
    return QStringLiteral("/go/i%1.htm").arg(redirectedItem());
}

QString ShopSite::redirectTarget() const
{
    return QStringLiteral("http://%1/item/i%2.htm").arg(m_shopHost).arg(redirectedItem());
}

QList<SiteItem> ShopSite::shopItems() const
{
    return m_items.mid(0, m_options.searchPages * m_options.itemsPerPage);
}

// The category has no items of its own: it shows the first shop items again, two to a page.
// writeListings() cuts its pages by the same number.
QList<SiteItem> ShopSite::categoryItems() const
{
    return m_items.mid(0, m_options.categoryPages * 2);
}

// Takes everything behind the shop items: with 3 search pages of 4 items, the list starts at index
// 12.
QList<SiteItem> ShopSite::membersItems() const
{
    return m_items.mid(m_options.searchPages * m_options.itemsPerPage);
}

void ShopSite::planItems()
{
    const int shopCount = m_options.searchPages * m_options.itemsPerPage;
    const int membersCount = m_options.membersPages * m_options.itemsPerMembersPage;
    for (int i = 0; i < shopCount + membersCount; ++i)
        m_items.append(planItem(i, i >= shopCount));
}

SiteItem ShopSite::planItem(int index, bool membersOnly)
{
    const int nameCount = int(sizeof(kNames) / sizeof(kNames[0]));
    SiteItem item;
    item.name = QString::fromUtf16(kNames[index % nameCount]);
    // Past the end of the name list the index is added to keep names distinct: item 15 reuses the
    // first name followed by " 15".
    if (index >= nameCount)
        item.name += QStringLiteral(" %1").arg(index);
    // An empty title makes itemPage() leave out the title element altogether.
    item.pageTitle = index == untitledItem() ? QString() : item.name + QStringLiteral("-淘宝网");
    item.membersOnly = membersOnly;
    const QString shop = QStringLiteral("http://") + m_shopHost;
    const QString id = QStringLiteral("i%1").arg(index);
    // Only the link differs for the redirected item; its page is still written as
    // item/i<index>.htm, where the redirect leads.
    item.itemAddress = index == redirectedItem() ? shop + redirectPath()
                                                 : QStringLiteral("%1/item/%2.htm").arg(shop, id);
    // Every third item shows its main picture as PNG, the others as JPEG.
    const bool pngMain = index % 3 == 1;
    const QString mainExt = pngMain ? QStringLiteral("png") : QStringLiteral("jpg");
    // Item 4 gives 4 % 3 == 1 and so PNG: its thumbnail is i4-main.png_160x160.png, the main
    // picture's address plus a size suffix.
    item.thumbnailAddress = QStringLiteral("%1/pic/%2-main.%3_160x160.%3").arg(shop, id, mainExt);
    // The main picture must stay first, because itemPage() and writeItems() take it with first().
    // The last value is the kind: 0 for the main picture, 1 for detail and 2 for description
    // pictures.
    item.pictures.append({QStringLiteral("%1/pic/%2-main.%3").arg(shop, id, mainExt),
                          QStringLiteral("shop/pic/%1-main.%2").arg(id, mainExt), 0});
    for (int d = 1; d <= m_options.detailPictures; ++d)
        item.pictures.append({QStringLiteral("%1/pic/%2-d%3.jpg").arg(shop, id).arg(d),
                              QStringLiteral("shop/pic/%1-d%2.jpg").arg(id).arg(d), 1});
    const QString descExt[] = {QStringLiteral("gif"), QStringLiteral("png"), QStringLiteral("jpg")};
    for (int x = 1; x <= m_options.descriptionPictures; ++x) {
        // The formats take turns: x 1 is a GIF, 2 a PNG, 3 a JPEG, and 4 a GIF again.
        const QString ext = descExt[(x - 1) % 3];
        item.pictures.append({QStringLiteral("%1/pic/%2-x%3.%4").arg(shop, id).arg(x).arg(ext),
                              QStringLiteral("shop/pic/%1-x%2.%3").arg(id).arg(x).arg(ext), 2});
    }
    return item;
}

// Renders one page of a listing, with a link back unless it is the first page and a link on unless
// it is the last. basePath ends in "?" when pageNo is the only parameter; otherwise it already
// holds a query that pageNo is joined to.
QByteArray ShopSite::listingPage(const QList<SiteItem> &items, int page, int pageCount,
                                 const QString &basePath, bool ampersandLinks) const
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"gbk\">"
                                  "<title>店铺宝贝 第%1页</title></head><body>\n"
                                  "<div class=\"shop-hesper-bd grid\">\n")
                       .arg(page);
    for (int i = 0; i < items.size(); ++i) {
        const SiteItem &item = items.at(i);
        html += QStringLiteral("<dl class=\"item\">\n<dt class=\"photo\">");
        // Entries alternate between a lazily loaded picture and a plain one.
        if (i % 2 == 0)
            html += QStringLiteral("<a href=\"%1\" target=\"_blank\"><img alt=\"%2\" "
                                   "data-ks-lazyload=\"%3\" src=\"http://%4/s.gif\"/></a>")
                        .arg(item.itemAddress, item.name, item.thumbnailAddress, m_shopHost);
        else
            html += QStringLiteral("<a href=\"%1\" target=\"_blank\"><img src=\"%2\" alt=\"%3\"/></a>")
                        .arg(item.itemAddress, item.thumbnailAddress, item.name);
        html += QStringLiteral("</dt>\n<dd class=\"detail\"><a class=\"item-name\" href=\"%1\">%2</a>"
                               "<span class=\"c-price\">%3.00</span></dd>\n</dl>\n")
                    .arg(item.itemAddress, item.name)
                    .arg(59 + i * 10);
    }
    html += QStringLiteral("</div>\n<div class=\"pagination\">");
    const bool bareQuery = basePath.endsWith(QLatin1Char('?'));
    if (page > 1)
        html += QStringLiteral("<a class=\"prev\" href=\"http://%1%2%3pageNo=%4\">上一页</a>")
                    .arg(m_shopHost, basePath, bareQuery ? QString() : QStringLiteral("&amp;"))
                    .arg(page - 1);
    if (page < pageCount) {
        // For the search pages, page 1 links to "/search.htm?search=y&v=1&pageNo=2" and page 2 to
        // "/search.htm?search=y&amp;v=1&amp;pageNo=3". A base ending in "?" needs no separator.
        const QString separator = bareQuery        ? QString()
                                  : ampersandLinks ? QStringLiteral("&amp;")
                                                   : QStringLiteral("&");
        // A copy is changed, and basePath itself holds plain "&" signs, so none is escaped twice.
        QString query = basePath;
        if (ampersandLinks)
            query.replace(QStringLiteral("&"), QStringLiteral("&amp;"));
        html += QStringLiteral("<a class=\"J_SearchAsync next\" href=\"http://%1%2%3pageNo=%4\">下一页</a>")
                    .arg(m_shopHost, query, separator)
                    .arg(page + 1);
    }
    html += QStringLiteral("</div>\n</body></html>\n");
    return gbk(html);
}

QByteArray ShopSite::itemPage(const SiteItem &item, int index) const
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head>"
                                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">");
    if (!item.pageTitle.isEmpty())
        html += QStringLiteral("<title>%1</title>").arg(item.pageTitle);
    html += QStringLiteral("</head><body>\n<div class=\"tb-booth tb-pic\">");
    const SitePicture &main = item.pictures.first();
    // Three characters are enough because main pictures end in jpg or png.
    const QString mainExt = main.address.right(3);
    // The page names a sized form such as i0-main.jpg_430x430q90.jpg; the full picture is found at
    // the address in front of the suffix.
    html += QStringLiteral("<img id=\"J_ImgBooth\" src=\"%1_430x430q90.%2\" data-hasZoom=\"700\"/>")
                .arg(main.address, mainExt);
    // More than 100 characters of markup between the main picture and the first detail picture,
    // so that a ".jpg_" of a detail picture is never taken for the end of a PNG main picture.
    html += QStringLiteral("\n<div class=\"tb-gallery\" data-spm=\"1000983\" data-role=\"gallery\">"
                           "<p class=\"tb-note\">点击图片查看大图，鼠标移上可放大</p>\n<ul id=\"J_UlThumb\">");
    for (const SitePicture &picture : item.pictures) {
        if (picture.kind == 1)
            html += QStringLiteral("<li><a href=\"#\"><img src=\"%1_60x60q90.jpg\" /></a></li>")
                        .arg(picture.address);
    }
    // The item number fills both places marked %1, so the script address ends in the same number
    // as the itemId.
    html += QStringLiteral("</ul></div>\n<script>var g_config = {itemId: %1};\n"
                           "g_config.dynamicScript(\"http://%2/desc/i%1.js\");</script>\n"
                           "</body></html>\n")
                .arg(index)
                .arg(m_descriptionHost);
    return gbk(html);
}

// The markup sits in a single-quoted script string, so its double quotes need no escaping, but a
// single quote or line break added to it would end the string early. The script comes from the
// description host, while its pictures lie on the shop host.
QByteArray ShopSite::descriptionScript(const SiteItem &item) const
{
    QString script = QStringLiteral("var desc='<p><span style=\"color:#666\">宝贝详情</span></p><p>");
    for (const SitePicture &picture : item.pictures) {
        if (picture.kind == 2)
            script += QStringLiteral("<img align=\"absmiddle\" src=\"%1\">").arg(picture.address);
    }
    script += QStringLiteral("</p>';\n");
    return gbk(script);
}

QByteArray ShopSite::pictureBytes(int seed, const QString &format, int width, int height) const
{
    // A set byte count overrides format and dimensions. The result has the start and end markers
    // of a JPEG around generated filler.
    if (m_options.pictureBytes > 0) {
        QByteArray blob("\xFF\xD8\xFF\xE0", 4);
        blob.reserve(m_options.pictureBytes);
        quint32 state = 2166136261u ^ quint32(seed);
        // Stops two bytes short to leave room for the end marker: for 1000 bytes the loop fills up
        // to 998.
        while (blob.size() < m_options.pictureBytes - 2) {
            // The unsigned arithmetic wraps around by definition, so a seed gives the same bytes
            // on each run.
            state = state * 16777619u + 12345u;
            blob.append(char(state >> 24));
        }
        blob.append("\xFF\xD9", 2);
        return blob;
    }
    if (format == QLatin1String("gif")) {
        QList<quint32> palette;
        // The remainder keeps the hue within 0 to 359, and the mask drops the alpha byte.
        for (int i = 0; i < 128; ++i)
            palette.append(QColor::fromHsv((i * 3 + seed * 17) % 360, 200, 230).rgb() & 0xFFFFFF);
        return encodeGif(width, height, palette, gradientPixel, seed);
    }
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 180, 240));
    gradient.setColorAt(1, QColor::fromHsv((seed * 37 + 120) % 360, 220, 160));
    // A new QImage holds undefined pixels; this fill covers them all, so none reaches the saved
    // file.
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    // Painting has to be finished before the image is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format == QLatin1String("png") ? "PNG" : "JPEG", 85);
    return bytes;
}

// Creates the folders on the way and replaces an existing file. A short write counts as a failure,
// and m_error then names the full path.
bool ShopSite::writeFile(const QString &path, const QByteArray &bytes)
{
    const QString full = m_root + QLatin1Char('/') + path;
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        m_error = QStringLiteral("cannot write %1").arg(full);
        return false;
    }
    return true;
}

// The file names carry the page number because the nginx configuration picks the file by the
// pageNo parameter. With 4 items to a page, search page 2 starts at item 4.
bool ShopSite::writeListings()
{
    const QList<SiteItem> shop = shopItems();
    const int perPage = m_options.itemsPerPage;
    for (int page = 1; page <= m_options.searchPages; ++page) {
        // Even pages link on with "&amp;", odd pages with a plain "&".
        const QByteArray html = listingPage(shop.mid((page - 1) * perPage, perPage), page,
                                            m_options.searchPages,
                                            QStringLiteral("/search.htm?search=y&v=1"), page % 2 == 0);
        if (!writeFile(QStringLiteral("shop/search-%1.htm").arg(page), html))
            return false;
    }
    const QList<SiteItem> category = categoryItems();
    for (int page = 1; page <= m_options.categoryPages; ++page) {
        const QByteArray html = listingPage(category.mid((page - 1) * 2, 2), page,
                                            m_options.categoryPages,
                                            QStringLiteral("/category-7.htm?"), true);
        if (!writeFile(QStringLiteral("shop/category-7-%1.htm").arg(page), html))
            return false;
    }
    const QList<SiteItem> members = membersItems();
    const int perMembersPage = m_options.itemsPerMembersPage;
    for (int page = 1; page <= m_options.membersPages; ++page) {
        const QByteArray html = listingPage(members.mid((page - 1) * perMembersPage, perMembersPage),
                                            page, m_options.membersPages,
                                            QStringLiteral("/members.htm?"), false);
        if (!writeFile(QStringLiteral("shop/members-%1.htm").arg(page), html))
            return false;
    }
    return true;
}

bool ShopSite::writeItems()
{
    for (int i = 0; i < m_items.size(); ++i) {
        const SiteItem &item = m_items.at(i);
        if (!writeFile(QStringLiteral("shop/item/i%1.htm").arg(i), itemPage(item, i))
            || !writeFile(QStringLiteral("desc/desc/i%1.js").arg(i), descriptionScript(item)))
            return false;
        const SitePicture &main = item.pictures.first();
        const QString mainExt = main.address.right(3);
        // The seed differs from the main picture's, i * 31, so the two can be told apart by
        // content: for item 2 they are 69 and 62.
        if (!writeFile(QStringLiteral("shop/pic/i%1-main.%2_160x160.%2").arg(i).arg(mainExt),
                       pictureBytes(i * 31 + 7, mainExt, 160, 160)))
            return false;
        for (int p = 0; p < item.pictures.size(); ++p) {
            const SitePicture &picture = item.pictures.at(p);
            const QString ext = picture.file.right(3);
            // Varied sizes: the main picture largest, description pictures tall.
            const int width = picture.kind == 0 ? 480 + 16 * (i % 5) : 240 + 24 * p;
            // For item 2, a description picture at place 5 is 240 + 120 = 360 wide and 320 + 100 =
            // 420 high.
            const int height = picture.kind == 2 ? 320 + 20 * p : 300 + 12 * (i % 4);
            if (!writeFile(picture.file, pictureBytes(i * 31 + p, ext, width, height)))
                return false;
        }
    }
    return true;
}

bool ShopSite::write()
{
    const QByteArray home = gbk(QStringLiteral("<html><head><meta charset=\"gbk\"><title>店铺首页</title>"
                                               "</head><body><a href=\"/search.htm\">所有宝贝</a>"
                                               "</body></html>\n"));
    // The page only shows a text; the login cookie is added by the server's rule for /login.htm.
    const QByteArray login = gbk(QStringLiteral("<html><head><meta charset=\"gbk\"><title>登录</title>"
                                                "</head><body><p id=\"welcome\">登录成功</p></body></html>\n"));
    // The chain stops at the first false, so m_error names the file that failed. The single white
    // pixel in s.gif is the placeholder that lazily loaded listing entries point to.
    return writeFile(QStringLiteral("shop/index.htm"), home)
           && writeFile(QStringLiteral("shop/login.htm"), login)
           && writeFile(QStringLiteral("shop/s.gif"),
                        encodeGif(1, 1, QList<quint32>(128, 0xFFFFFF), gradientPixel, 0))
           && writeListings() && writeItems();
}

} // namespace gstest
