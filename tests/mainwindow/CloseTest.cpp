// Closing the main window: at once when idle; while a run, a crawl, a thumbnail load or a page
// grab works, only after it has ended, polling once a second, with the interface thread free.
// Every wait is bounded: a window that never closes fails the test instead of hanging it.
#include "WindowFixture.h"

#include <QElapsedTimer>

namespace {

using Close = WindowFixture;

constexpr int kWatchdogMs = 15000;

// Waits, with events flowing, until the window has ended its run; fails after the watchdog.
::testing::AssertionResult closesWithin(CImageDownloadDlg &window, int timeoutMs = kWatchdogMs)
{
    if (waitUntil([&] { return !window.isVisible(); }, timeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window did not close within " << timeoutMs << " ms";
}

TEST_F(Close, IdleClosesAtOnceFromTheMenu)
{
    window->show();
    window->menuAction(CImageDownloadDlg::ID_EXIT)->trigger();
    EXPECT_FALSE(window->isVisible()) << "退出 closes at once";
    EXPECT_EQ(window->result(), vk::IDCANCEL);
    EXPECT_EQ(window->isClosing(), 1);
    EXPECT_EQ(window->isCancelRequested(), 0);

}

TEST_F(Close, TheFrameCloseButtonTakesTheSameWay)
{
    window->show();
    window->close();   // the window manager's close
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->isClosing(), 1);
}

TEST_F(Close, DuringARunCancelsWithdrawsTheWaitingItemsAndClosesAfterTheLastWorker)
{
    window->show();
    download->startRun(12, 60, 10);   // 5 running, 7 waiting
    ASSERT_TRUE(waitUntil([&] { return window->queueView().entryCount() == 5; }));
    window->OnSysClose();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isCloseWaiting());
    EXPECT_EQ(status(), QStringLiteral("正在取消...."));
    EXPECT_EQ(window->isCancelRequested(), 1);
    EXPECT_EQ(window->isClosing(), 1);

    ASSERT_TRUE(waitUntil([&] { return !download->isRunActive() && download->downloadPool().liveWorkerCount() == 0; }));
    QElapsedTimer sinceLastWorker;
    sinceLastWorker.start();
    ASSERT_TRUE(closesWithin(*window));
    EXPECT_LE(sinceLastWorker.elapsed(), 1500) << "closes within about a second of the last worker";
    EXPECT_EQ(window->queueView().entryCount(), 5) << "the waiting items never started";
}

TEST_F(Close, DuringACrawlWaitsUntilTheCrawlSeesTheClosingFlag)
{
    window->show();
    download->crawlActive.store(true);
    QTimer crawl;   // the crawl's own pass between two pages: it stops once the window closes
    crawl.setInterval(300);
    QObject::connect(&crawl, &QTimer::timeout, [&] {
        if (window->isClosing())
            download->crawlActive.store(false);
    });
    crawl.start();
    window->OnSysClose();
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(closesWithin(*window, 5000));
    EXPECT_FALSE(download->isCrawlActive());
}

TEST_F(Close, DuringThumbnailLoadingWithdrawsTheWaitingTasks)
{
    window->show();
    download->loaderActive.store(true);
    for (int n = 1; n <= 6; ++n)   // 2 run, 4 wait
        download->picturePool().addTask(new SlowItemTask(window.get(), n, 20, 20));
    ASSERT_TRUE(waitUntil([&] { return download->picturePool().busyWorkerCount() == 2; }));
    QTimer loader;   // the loader stops at its next look at the closing flag
    loader.setInterval(100);
    QObject::connect(&loader, &QTimer::timeout, [&] {
        if (window->isClosing())
            download->loaderActive.store(false);
    });
    loader.start();
    window->OnSysClose();
    ASSERT_TRUE(closesWithin(*window, 5000));
    EXPECT_EQ(download->picturePool().liveWorkerCount(), 0);
    EXPECT_LE(window->queueView().entryCount(), 2) << "the waiting tasks were deleted unrun";
}

TEST_F(Close, DuringAPageGrabWaitsForTheGrabThreadWhileItCallsOntoTheWindow)
{
    window->show();
    browser->startGrab(40, 25);   // about a second of status reports, each waiting for this thread
    ASSERT_TRUE(waitUntil([&] { return status().startsWith(QStringLiteral("正在下载图片")); }));
    window->OnSysClose();
    EXPECT_TRUE(window->isVisible()) << "the grab still works";
    ASSERT_TRUE(closesWithin(*window, 5000));
    EXPECT_FALSE(browser->isGrabActive());
}

} // namespace
