// The main window: template, menu, tabs, layout, keys, the status interface from any thread,
// the queue page through a run, and the menu commands during a crawl.
#include "WindowFixture.h"

#include "gleanshot/app/AboutDlg.h"
#include "support/IsolatedHome.h"
#include "veneerkit/skin/ListCtrlEx.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <thread>
#include <vector>

namespace {

using MainWindow = WindowFixture;

TEST_F(MainWindow, TitleTabsMenuAndIcon)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantorell V2.0"));
    // The control looked up by its object name and the one the accessor returns must be the same
    // widget, not merely two of the same class.
    EXPECT_EQ(window->findChild<CNormTabCtrl *>(QStringLiteral("1006")), &window->tabs());
    EXPECT_EQ(window->findChild<CNormStatic *>(QStringLiteral("1017")), &window->statusBar());
    EXPECT_TRUE(window->statusBar().text().isEmpty());
    ASSERT_EQ(window->tabs().GetItemCount(), 3);
    EXPECT_EQ(window->tabs().GetItemText(0), QStringLiteral("淘宝网(有时需要登录)"));
    EXPECT_EQ(window->tabs().GetItemText(1), QStringLiteral("查看下载相册"));
    EXPECT_EQ(window->tabs().GetItemText(2), QStringLiteral("下载队列"));
    EXPECT_EQ(window->tabs().GetBackgroundColor(), qRgb(240, 240, 240));

    QStringList bar;
    for (QAction *entry : window->GetMenu()->actions())
        bar << entry->text();
    EXPECT_EQ(bar, (QStringList{QStringLiteral("下载操作"), QStringLiteral("选项设置"), QStringLiteral("帮助")}));
    const std::pair<quint32, const char16_t *> commands[] = {
        {32785, u"退出"}, {32783, u"基本设置"}, {32784, u"高级设置"}, {32794, u"关于Pelliquin(&A)..."}};
    for (const auto &[id, text] : commands) {
        QAction *command = window->menuAction(id);
        // Asserted, not just expected: the next line dereferences the pointer.
        ASSERT_NE(command, nullptr) << id;
        EXPECT_EQ(command->text(), QString::fromUtf16(text)) << id;
    }

    EXPECT_FALSE(window->GetIcon().isNull());
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_TRUE(window->hasNoProgressWindow());
    EXPECT_FALSE(window->progressDialog().isVisible());
    // every page has the window as its status monitor, the download page the browser's cookies
    EXPECT_EQ(browser->monitor(), window.get());
    EXPECT_EQ(window->queueView().owner(), window.get());
    // Comparing shared pointers compares addresses, so the download page must hold the browser's
    // own cookie source, not an equal one.
    EXPECT_EQ(download->cookies(), browser->cookieSource());
}

TEST_F(MainWindow, AboutFromTheSystemMenuAndTheHelpMenu)
{
    window->show();
    EXPECT_EQ(modalOpenedBy([&] { window->OnSysCommand(0x10); }), QStringLiteral("CAboutDlg"));
    // 0x1F differs from 0x10 only in its lowest four bits, so it has to lead to the same command.
    EXPECT_EQ(modalOpenedBy([&] { window->OnSysCommand(0x1F); }), QStringLiteral("CAboutDlg")) << "low bits masked";
    EXPECT_EQ(modalOpenedBy([&] { window->menuAction(32794)->trigger(); }), QStringLiteral("CAboutDlg"));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindow, EnterAndEscapeDoNothing)
{
    window->show();
    QTest::keyClick(window.get(), Qt::Key_Return);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QTest::keyClick(window.get(), Qt::Key_Enter);
    // Lets anything the key presses have queued run before the window is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isClosing());
}

TEST_F(MainWindow, EachTabShowsItsPageOnly)
{
    window->show();
    CColorDialogEx *pages[] = {browser->page(), download->page(), &window->queueView()};
    // Gives one digit per page in tab order, so "010" means that the second page alone is visible.
    // A child counts as visible only while its window is shown, hence the show() above.
    auto visible = [&] {
        QString shown;
        for (CColorDialogEx *page : pages)
            shown += page->isVisible() ? u'1' : u'0';
        return shown;
    };
    EXPECT_EQ(visible(), QStringLiteral("100"));
    // Tab 0 comes last because its page is the one shown at the start; this proves that it also
    // comes back after being hidden.
    for (auto [tab, expected] : {std::pair{1, "010"}, {2, "001"}, {0, "100"}}) {
        QRect item;
        ASSERT_TRUE(window->tabs().GetItemRect(tab, &item));
        // A real click in the middle of the tab, so the control's own mouse handling has to switch
        // the page.
        QTest::mouseClick(&window->tabs(), Qt::LeftButton, {}, item.center());
        EXPECT_EQ(visible(), QLatin1String(expected)) << tab;
        EXPECT_EQ(window->tabs().GetCurSel(), tab);
    }
    for (CColorDialogEx *page : pages)
        EXPECT_EQ(page->parentWidget(), &window->tabs());
}

TEST_F(MainWindow, LayoutAt800By600)
{
    window->show();
    setClientSize(800, 600);
    QCoreApplication::processEvents();
    ASSERT_EQ(window->ClientArea()->size(), QSize(800, 600));
    // Both corners belong to a QRect built from two points: x runs from 10 to 789 and y from 0 to
    // 574, which makes the tab control 780 x 575 and leaves rows 575 to 577 free above the status
    // bar.
    EXPECT_EQ(window->tabs().geometry(), QRect(QPoint(10, 0), QPoint(789, 574)));
    EXPECT_EQ(window->statusBar().geometry(), QRect(0, 578, 800, 22));
    // the page rectangle: the tab control's client rectangle less 2 left, 23 top, 3 right and bottom
    const QRect page(QPoint(2, 23), QPoint(776, 571));
    // Relative to the tab control, the pages' parent. With its size of 780 x 575, the last column
    // is 780 - 3 - 1 = 776 and the last row 575 - 3 - 1 = 571.
    EXPECT_EQ(browser->page()->geometry(), page);
    EXPECT_EQ(download->page()->geometry(), page);
    EXPECT_EQ(window->queueView().geometry(), page);

    // the margins are the window's background colour
    const QImage shot = window->ClientArea()->grab().toImage();
    // One point left of the tabs (x below 10), one right of them (x above 789) and one in the gap
    // between tabs and status bar (y 575 to 577). The mask drops the alpha byte.
    for (QPoint margin : {QPoint(4, 300), QPoint(795, 300), QPoint(400, 576)})
        EXPECT_EQ(QColor(shot.pixel(margin)).rgb() & 0xFFFFFF, 0xF0F0F0u) << margin.x() << "," << margin.y();
}

TEST_F(MainWindow, StatusTextsOfTheStatusInterface)
{
    window->reportProgress(7, QStringLiteral("连衣裙"), QStringLiteral("开始获取宝贝数据"), 1, 0, 0);
    EXPECT_EQ(status(), QStringLiteral("开始获取宝贝数据【连衣裙】"));
    window->requestCancel();
    EXPECT_EQ(status(), QStringLiteral("正在取消...."));
    EXPECT_EQ(window->isCancelRequested(), 1);
    window->requestPause();
    EXPECT_EQ(status(), QStringLiteral("暂停...."));
    EXPECT_EQ(window->isPauseRequested(), 1);
    window->resetFlags();
    EXPECT_EQ(window->isCancelRequested(), 0);
    EXPECT_EQ(window->isPauseRequested(), 0);
    window->setStatusText(QStringLiteral("信息读取完毕"));
    EXPECT_EQ(status(), QStringLiteral("信息读取完毕"));
    window->detachProgressWindow();
    EXPECT_EQ(window->hasNoProgressWindow(), 1);
    // Neither the cancel nor the pause above may count as closing.
    EXPECT_EQ(window->isClosing(), 0);
}

TEST_F(MainWindow, StatusOperationsFromWorkerThreads)
{
    constexpr int kWorkers = 4;
    constexpr int kReports = 300;
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int n = 0; n < kReports; ++n) {
                window->setStatusText(QStringLiteral("worker %1 text %2").arg(w).arg(n));
                window->reportProgress(100 + w, QStringLiteral("item"), QStringLiteral("message"), w + 1, n, kReports);
            }
            // A lock that is not recursive would block the worker at the second call, and it would
            // never be counted as finished.
            window->lock();
            window->lock();   // recursive
            window->unlock();
            window->unlock();
            ++finished;
        });
    // Events have to flow while the workers report, so the wait comes before the joins; joining
    // first would keep this thread from serving them.
    const bool done = waitUntil([&] { return finished.load() == kWorkers; }, 60000);
    // Joined before the assertion, because ASSERT_TRUE returns from the test and destroying a
    // thread that is still joinable terminates the program.
    for (std::thread &worker : workers)
        worker.join();
    ASSERT_TRUE(done);
    // Each worker's last call is a reportProgress with the same message and item, so this text is
    // due whichever worker ends last.
    EXPECT_TRUE(waitUntil([&] { return status() == QStringLiteral("message【item】"); }))
        << "the last report's text is the one shown, not " << status().toStdString();
    // Reports with the same item index share a row: 4 x 300 reports leave 4 rows, each showing its
    // last step, 299.
    ASSERT_TRUE(waitUntil([&] { return window->queueView().table()->GetItemCount() == kWorkers; }));
    for (int row = 0; row < kWorkers; ++row)
        EXPECT_EQ(window->queueView().table()->GetItemText(row, 2), QString::number(kReports - 1)) << row;
}

TEST(MainWindowLifetime, StatusBarOperationsBeforeItExistsAndAfterItIsGone)
{
    // Set by the hook, so the test cannot pass without the late reports having been made.
    bool reportedWhileGoing = false;
    {
        auto downloadPage = std::make_unique<FakeDownloadPage>();
        // The window takes ownership of the page; this pointer stays good until the window is
        // destroyed at the end of the block.
        FakeDownloadPage *download = downloadPage.get();
        CImageDownloadDlg window(std::make_unique<FakeBrowserPage>(), std::move(downloadPage));
        window.setStatusText(QStringLiteral("too early"));
        window.reportProgress(1, QStringLiteral("item"), QStringLiteral("too early"), 1, 1, 2);
        window.InitDialog();
        // What was reported before InitDialog is dropped, not kept and shown later.
        EXPECT_TRUE(window.statusBar().text().isEmpty());
        EXPECT_EQ(window.queueView().entryCount(), 0);
        // the download page goes after the status bar and the queue page: its last reports land
        // nowhere
        download->onDestroy = [&](IStatusMonitor *monitor) {
            // Nobody asked this window to close, yet a page being torn down must find the closing
            // flag raised.
            EXPECT_EQ(monitor->isClosing(), 1);
            monitor->setStatusText(QStringLiteral("too late"));
            monitor->reportProgress(1, QStringLiteral("item"), QStringLiteral("too late"), 2, 1, 2);
            reportedWhileGoing = true;
        };
    }
    EXPECT_TRUE(reportedWhileGoing);
}

// Runs `body` on a thread of its own while events flow (it may call onto the interface thread).
void onWorker(const std::function<void()> &body)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        body();
        done.store(true);
    });
    const bool ended = waitUntil([&] { return done.load(); });
    // The thread uses `done` and `body` by reference, so it has to end before this function
    // returns.
    worker.join();
    // A failure leaves only this helper; the calling test carries on.
    ASSERT_TRUE(ended);
}

TEST_F(MainWindow, QueueComesToTheFrontFromAWorkerWithOrWithoutItsRows)
{
    window->show();
    window->reportProgress(1, QStringLiteral("a"), QStringLiteral("m"), 1, 1, 3);
    onWorker([&] { window->showQueue(); });
    EXPECT_EQ(window->tabs().GetCurSel(), 2);
    EXPECT_TRUE(window->queueView().isVisible());
    EXPECT_FALSE(browser->page()->isVisible());
    EXPECT_FALSE(download->page()->isVisible());
    EXPECT_EQ(window->queueView().entryCount(), 1) << "showQueue keeps the rows";
    // The digits stand for the page's buttons: 1010 is expected while a run works, 0100 once it is
    // paused and 0001 after it has ended.
    EXPECT_TRUE(queueButtonsAre("1010"));

    // Moves away from the queue, so that the next check shows showQueueCleared bringing it to the
    // front by itself.
    window->tabs().SetCurSel(0);
    onWorker([&] { window->showQueueCleared(); });
    EXPECT_EQ(window->tabs().GetCurSel(), 2);
    EXPECT_EQ(window->queueView().entryCount(), 0) << "showQueueCleared empties them";
    EXPECT_TRUE(queueButtonsAre("1010"));
}

// A whole run through the queue page's buttons: pause takes the waiting item back, continue
// hands it back and the run finishes; a second run is cancelled.
TEST_F(MainWindow, QueueButtonsThroughARunAPauseAContinueAndACancel)
{
    window->show();
    download->startRun(7, 40, 10);   // 5 workers, 2 items waiting
    ASSERT_TRUE(queueButtonsAre("1010"));
    // Five rows mean that all five workers have reported, so exactly 7 - 5 = 2 items are still
    // waiting when the pause comes.
    ASSERT_TRUE(waitUntil([&] { return window->queueView().entryCount() >= 5; }));
    window->queueView().button(1046)->click();   // 暂停
    EXPECT_EQ(window->isPauseRequested(), 1);
    ASSERT_TRUE(queueButtonsAre("0100")) << "paused: only 继续";
    // The paused tasks may be counted only after the run thread has ended, since that thread fills
    // the list.
    ASSERT_TRUE(waitUntil([&] { return !download->isRunActive(); }));
    EXPECT_EQ(download->pausedTaskCount(), 2);

    window->queueView().button(1012)->click();   // 继续
    EXPECT_EQ(queueButtons(), QStringLiteral("1010"));
    ASSERT_TRUE(waitUntil([&] { return !download->isRunActive(); }, 20000));
    ASSERT_TRUE(queueButtonsAre("0001"));
    EXPECT_TRUE(waitUntil([&] { return status() == QStringLiteral("下载完毕"); }));
    CListCtrlEx *table = window->queueView().table();
    ASSERT_EQ(table->GetItemCount(), 7);
    // Column 2 holds the last step reported. The five items in hand at the pause reach 40 as well,
    // because a pause does not stop a running task.
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(table->GetItemText(row, 2), QStringLiteral("40")) << "every item finished, row " << row;

    // At 50 ms a step an item now needs about two seconds for its 40 steps, so a 40 seen in the
    // loop below can only be left over from the first run.
    download->startRun(7, 40, 50);
    ASSERT_TRUE(queueButtonsAre("1010"));
    for (int row = 0; row < table->GetItemCount(); ++row)
        EXPECT_NE(table->GetItemText(row, 2), QStringLiteral("40")) << "a new run starts with an empty queue";
    window->queueView().button(1007)->click();   // 取消
    EXPECT_EQ(status(), QStringLiteral("正在取消...."));
    ASSERT_TRUE(waitUntil([&] { return !download->isRunActive(); }));
    ASSERT_TRUE(queueButtonsAre("0001"));
}

TEST_F(MainWindow, ContinueWithNothingWaitingEndsThePausedRun)
{
    window->show();
    download->startRun(2, 100, 10);   // both items running at once, none waiting
    ASSERT_TRUE(queueButtonsAre("1010"));
    ASSERT_TRUE(waitUntil([&] { return window->queueView().entryCount() == 2; }));
    // Two items on five workers, and both have reported, so the pause finds no task to take back.
    window->queueView().button(1046)->click();
    ASSERT_TRUE(waitUntil([&] { return !download->isRunActive(); }));
    ASSERT_TRUE(queueButtonsAre("0100"));
    EXPECT_EQ(download->pausedTaskCount(), 0);

    // With no paused task the page's onContinueDownload returns at once: it starts no thread,
    // resets no flag and reports no finish. The buttons, the flag and the text checked below must
    // therefore be settled outside the page.
    window->queueView().button(1012)->click();
    ASSERT_TRUE(queueButtonsAre("0001")) << "the run has ended: the buttons show it";
    EXPECT_EQ(window->isPauseRequested(), 0);
    EXPECT_TRUE(waitUntil([&] { return status() == QStringLiteral("下载完毕"); }));
    EXPECT_FALSE(download->isRunActive());
}

TEST_F(MainWindow, DialogCommandsAreRefusedAndDisabledDuringACrawl)
{
    IsolatedHome home;
    window->show();
    download->crawlActive.store(true);
    QMenu *options = window->GetMenu()->actions().at(1)->menu();
    // Stands in for the user opening the menu; the enabled states are expected to follow this
    // signal, for all three commands.
    emit options->aboutToShow();
    for (quint32 id : {32783u, 32784u, 32794u})
        EXPECT_FALSE(window->menuAction(id)->isEnabled()) << id;
    EXPECT_TRUE(window->menuAction(32785)->isEnabled()) << "退出 stays";
    // Calls the handler directly, past the disabled menu entry, so the refusal itself is tested
    // too.
    window->OnMenuCommand(32783);
    EXPECT_EQ(download->basicSettingsShown, 0);
    // An empty name means that no modal dialog opened.
    EXPECT_EQ(modalOpenedBy([&] { window->OnMenuCommand(32784); }), QString());
    EXPECT_EQ(modalOpenedBy([&] { window->OnMenuCommand(32794); }), QString());
    EXPECT_EQ(modalOpenedBy([&] { window->OnSysCommand(0x10); }), QString());

    download->crawlActive.store(false);
    // Sent again because the states must be brought up to date after the crawl has ended.
    emit options->aboutToShow();
    for (quint32 id : {32783u, 32784u, 32794u})
        EXPECT_TRUE(window->menuAction(id)->isEnabled()) << id;
    window->OnMenuCommand(32783);
    EXPECT_EQ(download->basicSettingsShown, 1);
    EXPECT_EQ(modalOpenedBy([&] { window->OnMenuCommand(32784); }), QStringLiteral("CAdvanceSetDlg"));
}

} // namespace

namespace {

// On a fast connection a whole run can end before the interface thread brings the queue to the
// front; the rows of that run must survive.
TEST_F(MainWindow, ARunThatEndsBeforeTheQueueComesToTheFrontKeepsItsRows)
{
    window->show();
    // Index 99 lies outside the new run's 1 to 4, so this row would show up if it were not
    // cleared.
    window->reportProgress(1, QStringLiteral("old"), QStringLiteral("m"), 99, 1, 1);   // a previous run's row
    download->startRun(4, 1, 30);   // each item reports once, 30 ms after it starts
    // A plain sleep handles no events, unlike waitUntil. Four items on five workers start together
    // and need one step of 30 ms, so their work is due to be over long before this thread looks
    // again.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));   // the interface thread looks away
    ASSERT_TRUE(waitUntil([&] { return !download->isRunActive(); }));
    ASSERT_TRUE(queueButtonsAre("0001"));
    EXPECT_EQ(window->tabs().GetCurSel(), 2);
    CListCtrlEx *table = window->queueView().table();
    // Exactly four: the old row has gone and none of the new ones went with it.
    ASSERT_TRUE(waitUntil([&] { return table->GetItemCount() == 4; })) << table->GetItemCount();
    QStringList indices;
    for (int row = 0; row < 4; ++row)
        indices << table->GetItemText(row, 0);
    // The items run side by side and their rows may come in any order.
    indices.sort();
    EXPECT_EQ(indices, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
}

} // namespace
