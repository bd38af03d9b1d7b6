// The whole program's window (both real pages: the browser with its engine, the download page)
// against the shop on nginx. From the download tab: the whole shop crawled, two rows unticked,
// "开始下载", "下载完毕" in the status bar, every album and picture on disk byte for byte, and the
// queue page with one complete row per ticked item. And the login chain inside the window: the
// browser tab logs in, the download tab's crawl of the members-only category is then read.
#include "ShopOnNginx.h"

#include "gleanshot/app/DownloadQueueView.h"
#include "gleanshot/app/browser/CHtmlShowView.h"
#include "gleanshot/app/shell/ImageDownloadDlg.h"
#include "gleanshot/app/shell/ProgramPages.h"
#include "gleanshot/harvest/ICookieSource.h"

#include "veneerkit/skin/ListCtrlEx.h"

#include <QTest>

using namespace e2e;

namespace {

class ProgramWindowTest : public ShopOnNginx
{
protected:
    void TearDown() override
    {
        if (window) {
            window->OnSysClose();
            EXPECT_TRUE(gstest::waitUntil([this] { return !window->isVisible(); }, 30000));
            window.reset();
        }
        ShopOnNginx::TearDown();
    }

    // The program's window over the program's settings, its browser opening `firstAddress`.
    void openWindow(const QString &firstAddress)
    {
        SettingsStore::instance().save();
        window = std::make_unique<CImageDownloadDlg>(makeProgramBrowserPage(firstAddress), makeProgramDownloadPage());
        page = qobject_cast<CDownloadView *>(window->downloadView().page());
        ASSERT_NE(page, nullptr);
        page->setFolderOpener(&opener);
        page->setDescriptionHost(site->descriptionHost());
        window->resize(1100, 760);
        window->show();
        clickTab(CImageDownloadDlg::kDownloadPage);
        ASSERT_TRUE(page->isVisible());
    }

    void clickTab(int index)
    {
        QRect item;
        ASSERT_TRUE(window->tabs().GetItemRect(index, &item));
        QTest::mouseClick(&window->tabs(), Qt::LeftButton, {}, item.center());
    }

    bool startAndWaitForTheEnd()
    {
        page->button(CDownloadView::IDC_START_DOWNLOAD)->click();
        return gstest::waitUntil([&] {
            return window->statusBar().text() == QStringLiteral("下载完毕") && !page->isRunActive()
                   && !opener.opened().isEmpty();
        }, 60000);
    }

    // The queue table's rows by their first cell (the list position): name, done, total.
    QMap<int, QStringList> queueRows() const
    {
        CListCtrlEx *table = window->queueView().table();
        QMap<int, QStringList> rows;
        for (int row = 0; row < table->GetItemCount(); ++row)
            rows.insert(table->GetItemText(row, 0).toInt(),
                        {table->GetItemText(row, 1), table->GetItemText(row, 2), table->GetItemText(row, 3)});
        return rows;
    }

    // Checks the run folder and the queue page after a run of these items with these rows unticked.
    void expectTheRun(const QList<gstest::SiteItem> &items, const std::set<int> &unticked)
    {
        const QMap<QString, QByteArray> expected = expectedRun(items, unticked, defaultNaming());
        const QMap<QString, QByteArray> written = filesBelow(runFolder());
        EXPECT_EQ(written.keys(), expected.keys());
        EXPECT_TRUE(written == expected) << "a picture differs from the site's file";

        EXPECT_EQ(window->tabs().GetCurSel(), CImageDownloadDlg::kQueuePage) << "the run brings the queue to the front";
        QMap<int, QStringList> expectedRows;
        for (int position = 1; position <= items.size(); ++position) {
            if (unticked.count(position))
                continue;
            const QString pictures = QString::number(items.at(position - 1).pictures.size());
            expectedRows.insert(position, {safeName(items.at(position - 1).name), pictures, pictures});
        }
        EXPECT_TRUE(gstest::waitUntil([&] { return queueRows() == expectedRows; }, 5000));
        EXPECT_EQ(queueRows(), expectedRows);
    }

    std::unique_ptr<CImageDownloadDlg> window;
    CDownloadView *page = nullptr;
};

TEST_F(ProgramWindowTest, AWholeShopRunFromTheDownloadTabFillsTheAlbumsAndTheQueue)
{
    GS_SKIP_WITHOUT_ENGINE();
    openWindow(site->shopAddress());
    const QList<gstest::SiteItem> items = site->shopItems();
    ASSERT_TRUE(crawlOn(*page, site->shopAddress(), 0, int(items.size())));
    const std::set<int> unticked{5, 9};
    for (int position : unticked)
        page->itemList()->SetCheck(position - 1, false);
    ASSERT_TRUE(startAndWaitForTheEnd()) << window->statusBar().text().toStdString();
    expectTheRun(items, unticked);
}

TEST_F(ProgramWindowTest, TheLoginOnTheBrowserTabOpensTheMembersCategoryToTheDownloadTab)
{
    GS_SKIP_WITHOUT_ENGINE();
    openWindow(site->shopAddress());
    ASSERT_TRUE(crawlOn(*page, site->membersAddress(), 1, 0)) << "refused before the login";

    clickTab(CImageDownloadDlg::kBrowserPage);
    auto *browser = qobject_cast<CHtmlShowView *>(window->browserView().page());
    ASSERT_NE(browser, nullptr);
    browser->browser().Navigate(site->loginAddress());
    ASSERT_TRUE(gstest::waitForPage(*browser, site->loginAddress()));
    const std::shared_ptr<const ICookieSource> cookies = window->browserView().cookieSource();
    ASSERT_TRUE(gstest::waitUntil([&] {
        return cookies->cookiesFor(site->membersAddress()) == QStringLiteral("shoplogin=member-ok");
    }));

    clickTab(CImageDownloadDlg::kDownloadPage);
    const QList<gstest::SiteItem> members = site->membersItems();
    ASSERT_TRUE(crawlOn(*page, site->membersAddress(), 1, int(members.size())));
    page->itemList()->SetCheck(0, false);
    page->itemList()->SetCheck(3, false);
    ASSERT_TRUE(startAndWaitForTheEnd()) << window->statusBar().text().toStdString();
    expectTheRun(members, {1, 4});
}

} // namespace
