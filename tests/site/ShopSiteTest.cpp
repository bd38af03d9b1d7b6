// The generated shop on a real web server (nginx on loopback): the site answers as a marketplace
// shop does, and the harvest of every item writes exactly the site's pictures under the default
// names.
#include "support/FixedDownloadContext.h"
#include "support/IsolatedHome.h"
#include "support/NginxServer.h"
#include "support/RecordingStatusMonitor.h"
#include "support/ShopSite.h"

#include "gleanshot/harvest/ItemProcessor.h"
#include "gleanshot/http/HttpClient.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives the text "<missing>" instead of an empty array, so the
// comparison with an existing picture fails and the test output shows the cause.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The client keeps the latest response, so after this call a test can still ask it for getHeader,
// getBody or getUrl of the same fetch. The redirect test passes 0 for noRedirect and so ends at
// the target page.
QString pageText(HttpClient &client, const QString &address, int noRedirect = 1)
{
    client.fetch(address, noRedirect);
    QString text;
    client.getPageText(text);
    return text;
}

class ShopSiteTest : public testing::Test
{
protected:
    // The order matters: the site is built with the server's host names, and the server can start
    // only on a site already written. A failed ASSERT leaves SetUp at once, and GoogleTest then
    // does not run the test body.
    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        m_server = std::make_unique<gstest::NginxServer>(m_work.path() + QStringLiteral("/nginx"));
        GS_SKIP_WITHOUT_NGINX(*m_server);
        m_site = std::make_unique<gstest::ShopSite>(m_work.path() + QStringLiteral("/site"),
                                                    m_server->shopHost(), m_server->descriptionHost());
        ASSERT_TRUE(m_site->write()) << m_site->errorText().toStdString();
        ASSERT_TRUE(m_server->start(*m_site)) << m_server->failureReason().toStdString();
    }

    // Gives the place on disk, so expected bytes are read without passing through the web server.
    QString siteFile(const QString &relative) const
    {
        return m_site->root() + QLatin1Char('/') + relative;
    }

    // Declared first and so destroyed last: the server and site objects are gone before the
    // directory that holds their files is removed.
    QTemporaryDir m_work;
    std::unique_ptr<gstest::NginxServer> m_server;
    std::unique_ptr<gstest::ShopSite> m_site;
};

TEST_F(ShopSiteTest, ListingPagesAreChosenByPageNumberAndSentCompressed)
{
    HttpClient client;
    const QString search = QStringLiteral("http://%1/search.htm?search=y&v=1").arg(m_site->shopHost());
    const QString first = pageText(client, search);
    // The header belongs to the latest fetch, so it has to be read before page 2 is requested.
    EXPECT_EQ(client.getHeader("Content-Encoding").trimmed(), QByteArray("gzip"));
    EXPECT_TRUE(first.contains(m_site->items().at(0).name)) << "GBK page decoded by its charset";
    EXPECT_TRUE(first.contains(QStringLiteral("pageNo=2\">下一页</a>")));
    const QString second = pageText(client, search + QStringLiteral("&pageNo=2"));
    // Item 4 must appear here and item 0 must not, which shows that pageNo selects the content and
    // does not merely change the link to the next page.
    EXPECT_TRUE(second.contains(m_site->items().at(4).name));
    EXPECT_FALSE(second.contains(m_site->items().at(0).name));
    EXPECT_TRUE(second.contains(QStringLiteral("&amp;pageNo=3\">下一页</a>")));
    const QString last = pageText(client, search + QStringLiteral("&pageNo=3"));
    EXPECT_FALSE(last.contains(QStringLiteral("下一页</a>")));
}

TEST_F(ShopSiteTest, MembersPagesNeedTheCookieOfTheLoginPage)
{
    HttpClient client;
    const QString members = m_site->membersAddress();
    const QString refused = pageText(client, members);
    // Without the cookie the answer is a 403 page, and no name from the members' items may appear
    // in its text.
    EXPECT_TRUE(client.getBody().contains("403")) << client.getBody().left(200).toStdString();
    EXPECT_FALSE(refused.contains(m_site->membersItems().at(0).name));

    pageText(client, m_site->loginAddress());
    const QByteArray setCookie = client.getHeader("Set-Cookie").trimmed();
    EXPECT_TRUE(setCookie.startsWith("shoplogin=member-ok")) << setCookie.toStdString();

    // The cookie is handed to the client explicitly, with the value the login page has just sent.
    // The request is otherwise the one refused above.
    client.addCookie(QStringLiteral("shoplogin=member-ok"));
    EXPECT_TRUE(pageText(client, members).contains(m_site->membersItems().at(0).name));
}

TEST_F(ShopSiteTest, RedirectedItemAddressLeadsToTheItemPage)
{
    HttpClient client;
    const gstest::SiteItem &item = m_site->items().at(m_site->redirectedItem());
    EXPECT_TRUE(item.itemAddress.endsWith(m_site->redirectPath()));
    // With 0 the client follows the redirect, so getUrl reports the target and the text is that of
    // the item page.
    const QString page = pageText(client, item.itemAddress, 0);
    EXPECT_EQ(client.getUrl(), m_site->redirectTarget());
    EXPECT_TRUE(page.contains(QStringLiteral("J_ImgBooth")));
}

TEST_F(ShopSiteTest, PicturesAreRealImagesOfEveryFormat)
{
    QStringList formats;
    for (const gstest::SitePicture &picture : m_site->items().at(1).pictures) {
        QImage image;
        // No format is passed, so QImage recognises the picture by its bytes and not by its file
        // extension.
        ASSERT_TRUE(image.loadFromData(readFile(siteFile(picture.file))))
            << picture.file.toStdString();
        EXPECT_GT(image.width(), 100);
        formats << picture.file.right(3);
    }
    // Several pictures may share a format. Without duplicates and sorted, the list no longer
    // depends on the order of the item's pictures.
    formats.removeDuplicates();
    formats.sort();
    EXPECT_EQ(formats, (QStringList{"gif", "jpg", "png"}));
}

// Every shop item through the item processing of a download run: the album folder of each item
// holds exactly its pictures, byte for byte, named "<number><kind>.<extension>".
TEST_F(ShopSiteTest, EveryItemIsHarvestedByteForByte)
{
    IsolatedHome home;
    const QString run = m_work.path() + QStringLiteral("/run/") + m_site->shopHost();
    ASSERT_TRUE(QDir().mkpath(run));
    const QList<gstest::SiteItem> items = m_site->shopItems();
    FixedDownloadContext context{m_site->shopHost(), int(items.size()), int(items.size())};
    RecordingStatusMonitor monitor;
    // Indexed by picture.kind, so the order must match the values of that field. A second picture
    // of kind 1 stored as png becomes "2细节描述图.png".
    const QString kindNames[] = {QStringLiteral("主图"), QStringLiteral("细节描述图"),
                                 QStringLiteral("详细描述图")};
    for (int i = 0; i < items.size(); ++i) {
        const gstest::SiteItem &item = items.at(i);
        processItem(i + 1, item.itemAddress, item.name, run, context, monitor,
                    m_site->descriptionHost());
        // Numbers count from 1, and a slash in a name becomes a dash because it would otherwise
        // split the path: index 0 with the name "a/b" gives "1a-b".
        QString folderName = QString::number(i + 1) + item.name;
        folderName.replace(QLatin1Char('/'), QLatin1Char('-'));
        const QString album = run + QLatin1Char('/') + folderName;
        QStringList expected;
        for (int p = 0; p < item.pictures.size(); ++p) {
            const gstest::SitePicture &picture = item.pictures.at(p);
            const QString name = QString::number(p + 1) + kindNames[picture.kind] + QLatin1Char('.')
                                 + picture.file.right(3);
            expected << name;
            EXPECT_EQ(readFile(album + QLatin1Char('/') + name), readFile(siteFile(picture.file)))
                << album.toStdString() << "/" << name.toStdString();
        }
        // Both lists get the same plain string sort, in which "10" comes before "2", so directory
        // order plays no part. A surplus file fails the comparison just as a missing one does.
        expected.sort();
        QStringList written = QDir(album).entryList(QDir::Files);
        written.sort();
        EXPECT_EQ(written, expected) << album.toStdString();
    }
    // One folder per item: a smaller number would mean that two items shared an album, a larger
    // one that a stray folder was made.
    EXPECT_EQ(QDir(run).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), items.size());
}

} // namespace
