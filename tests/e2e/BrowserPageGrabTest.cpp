// The page grab from the browser page showing a listing page of the shop on nginx (sent
// gzip-compressed, its next-page link written with "&amp;"): every picture tag of the page, the
// spacer of the lazily loaded entries included, is saved into the download folder under the
// folder named after the page's address, each file byte for byte the site's and under its own name.
#include "ShopOnNginx.h"

#include "gleanshot/app/browser/CHtmlShowView.h"

#include <QPushButton>

using namespace e2e;

namespace {

class BrowserPageGrabTest : public ShopOnNginx
{
};

TEST_F(BrowserPageGrabTest, TheListingPageShownIsSavedIntoTheDownloadFolder)
{
    GS_SKIP_WITHOUT_ENGINE();
    const QString page = QStringLiteral("http://%1/search.htm?search=y&v=1&pageNo=2").arg(site->shopHost());
    CHtmlShowView browserPage(nullptr, page);
    browserPage.setStatusMonitor(&monitor);
    browserPage.setFolderOpener(&opener);
    browserPage.resize(900, 600);
    browserPage.show();
    ASSERT_TRUE(gstest::waitForPage(browserPage, page));

    browserPage.findChild<QPushButton *>(QStringLiteral("1005"))->click();
    ASSERT_TRUE(gstest::waitUntil([&] { return !browserPage.isGrabActive(); }, 30000));

    // Page 2 lists items 5 to 8; the first and third show the spacer until their picture loads.
    const QString folder = downloadDir() + QLatin1Char('/') + site->shopHost()
                           + QStringLiteral("-search.htm-search=y&v=1&pageNo=2");
    QMap<QString, QByteArray> expected;
    QStringList reported;
    const QList<gstest::SiteItem> items = site->shopItems().mid(4, 4);
    for (int entry = 0; entry < items.size(); ++entry) {
        const QString address = entry % 2 == 0 ? QStringLiteral("http://%1/s.gif").arg(site->shopHost())
                                               : items.at(entry).thumbnailAddress;
        const QString name = address.section(QLatin1Char('/'), -1);
        expected.insert(name, fileBytes(site->shopRoot() + (entry % 2 == 0 ? QStringLiteral("/") : QStringLiteral("/pic/"))
                                        + name));
        reported << QStringLiteral("正在下载图片:") + address;
    }
    reported << QStringLiteral("下载完毕");
    EXPECT_EQ(statusTexts(), reported);
    const QMap<QString, QByteArray> written = filesBelow(folder);
    EXPECT_EQ(written.keys(), expected.keys());
    EXPECT_TRUE(written == expected);
    EXPECT_EQ(QDir(downloadDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QDir(folder).dirName()});
    EXPECT_EQ(opener.opened(), QStringList{folder});
}

} // namespace
