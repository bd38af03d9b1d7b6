// The recording status monitor that item and download tests rely on.
#include "support/RecordingStatusMonitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>
#include <vector>

using Flag = RecordingStatusMonitor::Flag;

// Calls are kept in the order they were made. callsNamed() counts only calls of that name, so its
// index 0 is the second call overall, while index 2 of calls() counts all of them.
TEST(RecordingStatusMonitor, KeepsEveryCallWithItsArgumentsAndThread)
{
    RecordingStatusMonitor monitor;
    monitor.itemStarted(QStringLiteral("连衣裙"));
    // The numbers all differ (42, 3, 1, 4), so two arguments stored in each other's place would be
    // noticed below.
    monitor.reportProgress(42, QStringLiteral("连衣裙"), QStringLiteral("开始获取宝贝数据"), 3, 1, 4);
    monitor.setStatusText(QStringLiteral("信息读取完毕"));

    EXPECT_EQ(monitor.operations(),
              (QStringList{"itemStarted", "reportProgress", "setStatusText"}));
    const StatusCall progress = monitor.callsNamed(QStringLiteral("reportProgress")).at(0);
    EXPECT_EQ(progress.workerId(), 42u);
    EXPECT_EQ(progress.item(), QStringLiteral("连衣裙"));
    EXPECT_EQ(progress.message(), QStringLiteral("开始获取宝贝数据"));
    EXPECT_EQ(progress.itemIndex(), 3);
    EXPECT_EQ(progress.done(), 1);
    EXPECT_EQ(progress.total(), 4);
    // The recorded id is the kernel's thread id, as gettid() gives it, not a std::thread::id.
    EXPECT_EQ(progress.callerThread, quint32(::gettid()));
    EXPECT_EQ(monitor.calls().at(2).text(0), QStringLiteral("信息读取完毕"));
}

TEST(RecordingStatusMonitor, FlagsBehaveLikeTheMainWindow)
{
    RecordingStatusMonitor monitor;
    // The queries answer with integers, where zero means no. The checks for yes accept any other
    // value.
    EXPECT_EQ(monitor.isCancelRequested(), 0);
    EXPECT_EQ(monitor.hasNoProgressWindow(), 1);
    monitor.requestCancel();
    monitor.requestPause();
    EXPECT_NE(monitor.isCancelRequested(), 0);
    EXPECT_NE(monitor.isPauseRequested(), 0);
    monitor.resetFlags();
    EXPECT_EQ(monitor.isCancelRequested(), 0);
    EXPECT_EQ(monitor.isPauseRequested(), 0);
    EXPECT_EQ(monitor.isClosing(), 0);
    monitor.setFlag(Flag::Closing, true);
    EXPECT_NE(monitor.isClosing(), 0);
}

TEST(RecordingStatusMonitor, CancelAfterTheNthCallOfAnOperation)
{
    RecordingStatusMonitor monitor;
    // The call that completes the count raises the flag itself, so the query right after the
    // second report already sees it. The queries in between have another name and do not count.
    monitor.cancelAfter(QStringLiteral("reportProgress"), 2);

    monitor.reportProgress(1, {}, QStringLiteral("a"), 1, 0, 0);
    EXPECT_EQ(monitor.isCancelRequested(), 0);
    monitor.reportProgress(1, {}, QStringLiteral("b"), 1, 0, 0);
    EXPECT_NE(monitor.isCancelRequested(), 0);
    // It fires once: after a reset the later calls do not raise it again.
    monitor.resetFlags();
    monitor.reportProgress(1, {}, QStringLiteral("c"), 1, 0, 0);
    EXPECT_EQ(monitor.isCancelRequested(), 0);
}

TEST(RecordingStatusMonitor, PredicateOnAQueryAnswersThatVeryQuery)
{
    RecordingStatusMonitor monitor;
    // Queries are passed to the predicate like other calls, and before their answer is settled.
    // The very first isPauseRequested() therefore already returns yes, while the cancel flag stays
    // down.
    monitor.pauseWhen([](const StatusCall &call) { return call.operation == "isPauseRequested"; });
    EXPECT_NE(monitor.isPauseRequested(), 0);
    EXPECT_EQ(monitor.isCancelRequested(), 0);

    RecordingStatusMonitor byMessage;
    byMessage.cancelWhen([](const StatusCall &call) {
        return call.operation == "reportProgress" && call.message().startsWith(" 正在下载图:[2/");
    });
    byMessage.reportProgress(1, {}, QStringLiteral(" 正在下载图:[1/4]"), 1, 0, 4);
    EXPECT_EQ(byMessage.isCancelRequested(), 0);
    byMessage.reportProgress(1, {}, QStringLiteral(" 正在下载图:[2/4]"), 1, 1, 4);
    EXPECT_NE(byMessage.isCancelRequested(), 0);
}

TEST(RecordingStatusMonitor, CallsFromManyThreadsAreAllKept)
{
    RecordingStatusMonitor monitor;
    std::vector<std::thread> workers;
    std::atomic<int> insideLock{0};
    std::atomic<bool> overlap{false};
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while workers run. The rest is
        // captured by reference and outlives them, since they are joined below.
        workers.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                monitor.reportProgress(quint32(t), {}, QString::number(i), t, i, 200);
                monitor.lock();
                monitor.lock(); // recursive, as the main window's lock
                // fetch_add returns the earlier value, so anything but 0 means that another thread
                // is between lock and unlock at the same moment.
                if (insideLock.fetch_add(1) != 0)
                    overlap = true;
                insideLock.fetch_sub(1);
                monitor.unlock();
                // A recursive lock is free for others only after as many unlocks as locks; the
                // depth must be back at 0 at the end.
                monitor.unlock();
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();

    EXPECT_EQ(monitor.countOf(QStringLiteral("reportProgress")), 800);
    // 4 threads * 200 rounds * 2 locks = 1600: the nested lock is recorded as a call of its own.
    EXPECT_EQ(monitor.countOf(QStringLiteral("lock")), 1600);
    EXPECT_FALSE(overlap.load());
    EXPECT_EQ(monitor.lockDepth(), 0);
}

TEST(RecordingStatusMonitor, WaitForSeesACallFromAnotherThreadAndGivesUpInTime)
{
    RecordingStatusMonitor monitor;
    std::thread reporter([&] { monitor.setStatusText(QStringLiteral("下载完毕")); });
    // The reporter may make its call before or after this wait begins, so waitFor must also find
    // calls already recorded. The large limit matters only on failure.
    EXPECT_TRUE(monitor.waitFor(
        [](const StatusCall &call) { return call.text(0) == QStringLiteral("下载完毕"); }, 5000));
    reporter.join();
    // No thread makes this call, so the wait has to run out and answer false.
    EXPECT_FALSE(monitor.waitFor([](const StatusCall &call) { return call.operation == "showQueue"; },
                                 50));
}
