// The whole program as a user works it, offscreen, against a generated shop served by nginx on
// loopback: the download tab, a crawl of three listing pages, one item unticked, a run watched on
// the queue page, paused and continued, and every album and picture on disk checked. And a close
// in the middle of a run that leaves no picture half-written.
#include "support/RecordingFolderOpener.h"
#include "WalkSupport.h"

#include "gleanshot/app/DownloadView.h"
#include "gleanshot/app/ImageTreeCtrl.h"
#include "gleanshot/app/shell/ProgramPages.h"
#include "gleanshot/core/SettingsStore.h"
#include "support/IsolatedHome.h"
#include "support/NginxServer.h"
#include "support/ShopSite.h"
#include "veneerkit/skin/ListCtrlEx.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

namespace {

// Drives the main window through its own tabs and buttons and judges the outcome by the files left
// on disk. Both tests follow one order: openProgram writes the site, starts the server, stores the
// settings and shows the window, then crawlTheShop fills the item list, and only then is a run
// started. The fixture keeps the server, site, window and page pointer that its helpers share.
// Downloaded pictures are compared by content with the files the site was written from, so names
// given by the program don't matter. An unreadable file counts as empty content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ProgramWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        server = std::make_unique<gstest::NginxServer>(m_work.path() + QStringLiteral("/nginx"));
        GS_SKIP_WITHOUT_NGINX(*server);
    }
    // The window goes first, while the settings store it was opened with still exists. From here
    // on the view pointer must not be used, because its page went with the window.
    void TearDown() override
    {
        window.reset();
        SettingsStore::destroyInstance();
    }

    // The shop, the settings (download directory, workers) and the window with the program's
    // download page; the browser page is left out (it plays no part here).
    void openProgram(gstest::ShopSiteOptions options, int workers)
    {
        // The site's files have to exist before the server starts on them, and the site address
        // built from the server's hosts is what the crawl later types in.
        site = std::make_unique<gstest::ShopSite>(m_work.path() + QStringLiteral("/site"), server->shopHost(),
                                                  server->descriptionHost(), options);
        ASSERT_TRUE(site->write()) << site->errorText().toStdString();
        ASSERT_TRUE(server->start(*site)) << server->failureReason().toStdString();

        AppSettings &settings = SettingsStore::instance().settings();
        const QByteArray dir = downloadDir().toUtf8();
        // The copy below leaves out the terminating null, so the zero fill ends the path and
        // clears what was left of a longer earlier one.
        std::memset(settings.downloadDir, 0, sizeof settings.downloadDir);
        std::memcpy(settings.downloadDir, dir.constData(), size_t(dir.size()));
        settings.threadCount = workers;
        ASSERT_TRUE(QDir().mkpath(downloadDir()));
        // Settings are filled and saved before the window is built, so the pages start with the
        // test's directory and worker count.
        SettingsStore::instance().save();

        window = std::make_unique<CImageDownloadDlg>(std::make_unique<BlankBrowserPage>(), makeProgramDownloadPage());
        view = qobject_cast<CDownloadView *>(window->downloadView().page());
        ASSERT_NE(view, nullptr);
        // The opener records the folders it is asked to open; the first test counts them at its
        // end.
        view->setFolderOpener(&opener);
        view->setDescriptionHost(site->descriptionHost());
        window->show();
        window->resize(1100, 760);
    }

    void clickTab(int index)
    {
        QRect item;
        ASSERT_TRUE(window->tabs().GetItemRect(index, &item));
        QTest::mouseClick(&window->tabs(), Qt::LeftButton, {}, item.center());
    }
    void crawlTheShop()
    {
        clickTab(1);
        ASSERT_TRUE(view->isVisible());
        view->addressBox()->setEditText(site->shopAddress());
        view->button(CDownloadView::IDC_FETCH_ITEMS)->click();
        const int items = int(site->shopItems().size());
        // The row count alone is not enough: the loader must also have stopped and the fetch
        // button be enabled again, so that a run starts from a settled page.
        ASSERT_TRUE(waitUntil([&] {
            return view->itemList()->GetItemCount() == items && !view->isLoaderActive()
                   && view->button(CDownloadView::IDC_FETCH_ITEMS)->isEnabled();
        }, 30000)) << "rows: " << view->itemList()->GetItemCount();
    }
    QString downloadDir() const { return m_work.path() + QStringLiteral("/pictures"); }
    QString runFolder() const { return downloadDir() + QLatin1Char('/') + site->shopHost(); }
    // The folder name expected for an item, with position counted from 1. The number is put
    // straight before the name and slashes become dashes: position 3 with the name "a/b" gives
    // "3a-b".
    QString albumOf(int position) const
    {
        QString name = QString::number(position) + site->shopItems().at(position - 1).name;
        name.replace(QLatin1Char('/'), QLatin1Char('-'));
        return name;
    }
    // The contents of the item's pictures on the site, sorted.
    QList<QByteArray> sitePictures(int position) const
    {
        QList<QByteArray> contents;
        // Held in a local so that the pictures the loop walks over stay alive until it ends.
        const QList<gstest::SiteItem> items = site->shopItems();
        for (const gstest::SitePicture &picture : items.at(position - 1).pictures)
            contents << readFile(site->root() + QLatin1Char('/') + picture.file);
        std::sort(contents.begin(), contents.end());
        return contents;
    }
    // Sorted like sitePictures, so the two lists are equal only if the album holds each picture
    // exactly as often as the site does. A missing album gives an empty list.
    QList<QByteArray> albumPictures(int position) const
    {
        QList<QByteArray> contents;
        const QDir album(runFolder() + QLatin1Char('/') + albumOf(position));
        for (const QString &file : album.entryList(QDir::Files))
            contents << readFile(album.filePath(file));
        std::sort(contents.begin(), contents.end());
        return contents;
    }
    // One digit for each button in the order 1046, 1012, 1007, 1009, with 1 for enabled. "0100"
    // therefore means that only continue (1012) can be pressed.
    QString queueButtons() const
    {
        QString states;
        for (int id : {1046, 1012, 1007, 1009})
            states += window->queueView().button(id)->isEnabled() ? u'1' : u'0';
        return states;
    }
    bool queueButtonsAre(const char *states, int timeoutMs = 30000)
    {
        return waitUntil([&] { return queueButtons() == QLatin1String(states); }, timeoutMs);
    }

    IsolatedHome home;
    // Declared before the server and the site, so it is destroyed after them: both work in folders
    // below it.
    QTemporaryDir m_work;
    std::unique_ptr<gstest::NginxServer> server;
    std::unique_ptr<gstest::ShopSite> site;
    gstest::RecordingFolderOpener opener;
    std::unique_ptr<CImageDownloadDlg> window;
    // Not owned: it points to the page inside window and is valid only as long as the window is.
    CDownloadView *view = nullptr;
};

TEST_F(ProgramWalk, CrawlUntickStartPauseContinueAndEveryPictureOnDisk)
{
    gstest::ShopSiteOptions options;
    options.searchPages = 3;
    options.itemsPerPage = 4;
    options.detailPictures = 1;
    options.descriptionPictures = 1;
    options.pictureBytes = 256 * 1024;
    // Item 1's three pictures take about 1.5 s each (the server sends the first second's worth at
    // once): the pause surely comes while it runs, so the other items are still waiting, however
    // fast the machine is.
    options.firstItemBytesPerSecond = 100 * 1024;
    // With a single worker the slow first item holds up all the others; more workers would fetch
    // them alongside it and the pause would have less to hold back.
    openProgram(options, 1);
    crawlTheShop();
    const int items = int(site->shopItems().size());
    // Three listing pages of four items each.
    ASSERT_EQ(items, 12);
    constexpr int kUnticked = 3;
    // Positions count from 1 and rows from 0, so item 3 is row 2.
    view->itemList()->SetCheck(kUnticked - 1, false);

    view->button(CDownloadView::IDC_START_DOWNLOAD)->click();
    ASSERT_TRUE(waitUntil([&] { return window->queueView().isVisible(); })) << "the queue comes to the front";
    EXPECT_EQ(window->tabs().GetCurSel(), 2);
    EXPECT_FALSE(view->isVisible());
    ASSERT_TRUE(queueButtonsAre("1010"));
    ASSERT_TRUE(waitUntil([&] { return window->queueView().entryCount() >= 1; }));
    window->queueView().button(1046)->click();   // 暂停
    ASSERT_TRUE(queueButtonsAre("0100")) << queueButtons().toStdString();
    // The buttons may change before the run has wound down, so the entries are counted only once
    // it is inactive.
    ASSERT_TRUE(waitUntil([&] { return !view->isRunActive(); }));
    const int beforeContinue = window->queueView().entryCount();
    EXPECT_LT(beforeContinue, items - 1) << "the pause held items back";
    EXPECT_GT(view->pausedTaskCount(), 0);

    window->queueView().button(1012)->click();   // 继续
    ASSERT_TRUE(queueButtonsAre("0001", 60000)) << queueButtons().toStdString();
    EXPECT_TRUE(waitUntil([&] { return window->statusBar().text() == QStringLiteral("下载完毕"); }));
    CListCtrlEx *table = window->queueView().table();
    // Eleven rows for twelve items: the unticked one has none, and continuing must not list an
    // item twice.
    ASSERT_TRUE(waitUntil([&] { return table->GetItemCount() == items - 1; }));
    for (int row = 0; row < items - 1; ++row)
        EXPECT_EQ(table->GetItemText(row, 2), table->GetItemText(row, 3)) << "row " << row << " complete";

    QStringList albums = QDir(runFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    albums.sort();
    QStringList expected;
    for (int position = 1; position <= items; ++position)
        if (position != kUnticked)
            expected << albumOf(position);
    // The loop adds albums by number, but as text "10" comes before "2", so both lists are put in
    // the same text order before they are compared.
    expected.sort();
    EXPECT_EQ(albums, expected);
    // Item 1 matters most here, since the pause came during its download: its album must end up
    // whole and without duplicates.
    for (int position = 1; position <= items; ++position)
        if (position != kUnticked)
            EXPECT_EQ(albumPictures(position), sitePictures(position)) << "album " << position;
    EXPECT_EQ(int(opener.opened().size()), 2) << "the run folder opened at the pause and at the end";
}

TEST_F(ProgramWalk, ClosingDuringARunLeavesNoHalfWrittenPicture)
{
    gstest::ShopSiteOptions options;
    options.searchPages = 2;
    options.itemsPerPage = 4;
    options.pictureBytes = 4 * 1024 * 1024;   // large pictures: the close comes during a write
    openProgram(options, 3);
    crawlTheShop();
    view->button(CDownloadView::IDC_START_DOWNLOAD)->click();
    // Counts hidden and unfinished files too, in all subfolders, so the wait below can end while
    // pictures are still being written.
    auto filesOnDisk = [&] {
        int count = 0;
        for (QDirIterator files(downloadDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             files.hasNext(); files.next())
            ++count;
        return count;
    };
    ASSERT_TRUE(waitUntil([&] { return filesOnDisk() >= 2; }, 30000));   // pictures are being written
    window->OnSysClose();
    // Checked without waiting, so the text must already be set when OnSysClose returns, while the
    // window is still closing.
    EXPECT_EQ(window->statusBar().text(), QStringLiteral("正在取消...."));
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }, 30000)) << "the window did not close";
    // The window may disappear only after the run has ended.
    EXPECT_FALSE(view->isRunActive());

    // Holds the full content of each picture on the site. A file cut short, say 1 MB of a 4 MB
    // picture, matches none of them.
    QSet<QByteArray> served;
    for (int position = 1; position <= int(site->shopItems().size()); ++position)
        for (const QByteArray &picture : sitePictures(position))
            served.insert(picture);
    QDirIterator files(downloadDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int pictures = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        EXPECT_FALSE(path.endsWith(QStringLiteral(".tmp"))) << path.toStdString();
        EXPECT_TRUE(served.contains(readFile(path))) << "not a whole picture: " << path.toStdString();
        ++pictures;
    }
    // Without this an empty download folder would pass, as the loop above would check nothing.
    EXPECT_GT(pictures, 0);
}

} // namespace
