// The run thread of the download page without its widgets: the tasks it makes from a snapshot of
// the rows, how it waits for the pool, and what cancel and pause do to the waiting tasks.
#include "RunProbes.h"

#include "gleanshot/tasks/DownloadRun.h"
#include "gleanshot/tasks/DownloadTask.h"
#include "gleanshot/tasks/ThreadPool.h"
#include "support/RecordingStatusMonitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

using namespace downloadview_test;

namespace {

// Used here only as a string: the tests check that it reaches each item and the end callback
// unchanged.
const QString kRunFolder = QStringLiteral("/downloads/shop.example");

// Positions count from 1. rows(3, {2}) gives three rows of which only "2.item2" is ticked. `stem`
// changes the name but not the address, so a second run can be told from the first by its item
// names.
QList<DownloadRun::Row> rows(int count, const std::set<int> &tickedPositions, const QString &stem = "item")
{
    QList<DownloadRun::Row> result;
    for (int position = 1; position <= count; ++position)
        result.append({tickedPositions.count(position) > 0, QStringLiteral("%1.%2%3").arg(position).arg(stem).arg(position),
                       QStringLiteral("http://shop.example/item%1.htm").arg(position)});
    return result;
}

// For rows that are all ticked: allUpTo(3) is {1, 2, 3}.
std::set<int> allUpTo(int count)
{
    std::set<int> positions;
    for (int position = 1; position <= count; ++position)
        positions.insert(position);
    return positions;
}

// Runs go through a real pool and a real run thread; only the monitor and the item processing are
// recorders. `run` refers to `pool` and `processing`, so it is declared last and destroyed first.
class DownloadRunTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // The gate is opened first: a test that stopped early may have left a worker held, and the
        // wait below would then never see the pool idle. The wait also keeps the run thread from
        // calling into a fixture that is gone. It dereferences both pointers, so each test has to
        // call makePool.
        processing.open();
        EXPECT_TRUE(waitUntil([this] { return !run->isActive() && pool->isIdle(); }));
        run.reset();
        pool.reset();
    }

    // The pool comes first because the run is built on it. Call this once per test: a second call
    // would destroy the pool while the old run still refers to it.
    void makePool(quint32 workers) { pool = std::make_unique<ThreadPool>(workers, 100000); run = std::make_unique<DownloadRun>(*pool, processing); }

    // The returned callback runs on the run thread and writes into the fixture, which therefore
    // has to outlive the run.
    DownloadRun::Ended recordEnd()
    {
        return [this](DownloadRun::Outcome outcome, const QString &folder) {
            // The run counts as active until its end has been handled.
            activeAtEnd = run->isActive();
            endedFolder = folder;
            outcomes.push_back(outcome);
            // Must stay last. The tests wait on this atomic, so whoever sees the new count also
            // sees the folder and the outcome written above; counted earlier, they could be read
            // while still being written.
            ++ends;
        };
    }
    // A run of `count` ticked rows on one worker, paused while its first item is held: the other
    // tasks are still waiting when the pause comes.
    void pauseWhileTheFirstItemRuns(int count)
    {
        // With a single worker held on item 1, a run of 6 rows leaves exactly 5 tasks to pause.
        // The wait for the start matters: a pause that came before the worker took item 1 could
        // catch that one too. The run ends although item 1 is still held, and the gate stays shut
        // on return, so the caller has to open it.
        makePool(1);
        processing.holdPositions({1});
        ASSERT_TRUE(run->startDownload(monitor, kRunFolder, rows(count, allUpTo(count)), recordEnd()));
        ASSERT_TRUE(processing.waitForStarted(1));
        monitor.requestPause();
        ASSERT_TRUE(waitForEnds(1));
    }
    QStringList processedNames() const
    {
        QStringList names;
        for (const ProcessedItem &item : processing.items())
            names << item.name;
        return names;
    }
    // Both conditions are needed: the count goes up inside the callback, while the run is still
    // active. `count` covers all runs of the test, so the second run is awaited with 2.
    bool waitForEnds(int count) { return waitUntil([&] { return ends.load() >= count && !run->isActive(); }); }
    QStringList texts(const QString &operation) const
    {
        QStringList result;
        for (const StatusCall &call : monitor.callsNamed(operation))
            result << call.text(0);
        return result;
    }
    QList<int> numbers(const QString &operation) const
    {
        QList<int> result;
        for (const StatusCall &call : monitor.callsNamed(operation))
            result << call.number(0);
        return result;
    }

    RecordingStatusMonitor monitor;
    RecordingProcessing processing;
    std::unique_ptr<ThreadPool> pool;
    std::unique_ptr<DownloadRun> run;
    std::atomic<int> ends{0};
    std::atomic<bool> activeAtEnd{false};
    QString endedFolder; // written by the run thread before `ends` counts up
    // Not atomic, so read it only after waitForEnds has seen the matching end.
    std::vector<DownloadRun::Outcome> outcomes;
};

TEST_F(DownloadRunTest, PoolIsIdleOnlyWhenNothingIsQueuedOrHeldByAWorker)
{
    makePool(1);
    EXPECT_TRUE(pool->isIdle());
    processing.holdPositions({1});
    // Two tasks for one worker: the first will be held at the gate while the second stays queued,
    // which covers both reasons for a pool to be busy.
    for (int position = 1; position <= 2; ++position) {
        auto *task = new DownloadTask;
        task->setItemIndex(position);
        task->setView(&processing);
        pool->addTask(task);
    }
    EXPECT_FALSE(pool->isIdle()) << "a task handed to a worker that has not started it counts";
    ASSERT_TRUE(processing.waitForStarted(1));
    EXPECT_FALSE(pool->isIdle());
    processing.open();
    ASSERT_TRUE(waitUntil([this] { return pool->isIdle(); }));
    EXPECT_EQ(processing.items().size(), 2) << "idle only once every task has ended";
}

TEST_F(DownloadRunTest, TickedRowsTwoFiveAndNineOfTenGiveOneLinePerRowAndThreeTasks)
{
    makePool(5);
    ASSERT_TRUE(run->startDownload(monitor, kRunFolder, rows(10, {2, 5, 9}), recordEnd()));
    ASSERT_TRUE(waitForEnds(1));
    EXPECT_EQ(texts("setOverallText"),
              QStringList({"忽略下载任务:1 item1", "添加下载任务:2 item2", "忽略下载任务:3 item3",
                           "忽略下载任务:4 item4", "添加下载任务:5 item5", "忽略下载任务:6 item6",
                           "忽略下载任务:7 item7", "忽略下载任务:8 item8", "添加下载任务:9 item9",
                           "忽略下载任务:10 item10"}));
    // The total starts at 0 and is reported again for each ticked row, so three tasks give four
    // reports.
    EXPECT_EQ(numbers("setItemTotal"), QList<int>({0, 1, 2, 3}));
    QList<ProcessedItem> items = processing.items();
    // Five workers may finish the items in any order, so they are sorted by position before being
    // compared.
    std::sort(items.begin(), items.end(), [](auto &a, auto &b) { return a.position < b.position; });
    ASSERT_EQ(items.size(), 3);
    const int expected[] = {2, 5, 9};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i].position, expected[i]);
        EXPECT_EQ(items[i].name, QStringLiteral("item%1").arg(expected[i]));
        EXPECT_EQ(items[i].address, QStringLiteral("http://shop.example/item%1.htm").arg(expected[i]));
        EXPECT_EQ(items[i].runDirectory, kRunFolder);
    }
    EXPECT_EQ(texts("setStatusText"), QStringList({"下载完毕"}));
    EXPECT_EQ(monitor.countOf("showQueueCleared"), 1);
    EXPECT_EQ(monitor.countOf("downloadFinished"), 1);
    EXPECT_EQ(endedFolder, kRunFolder);
    EXPECT_TRUE(activeAtEnd);
    EXPECT_EQ(outcomes, std::vector<DownloadRun::Outcome>{DownloadRun::Outcome::Finished});
}

TEST_F(DownloadRunTest, NoRowTickedEndsAtOnceFinished)
{
    makePool(5);
    // No task reaches the pool, so there is no worker whose end could wake the run. It must still
    // report its end, with the outcome text and the folder.
    ASSERT_TRUE(run->startDownload(monitor, kRunFolder, rows(3, {}), recordEnd()));
    ASSERT_TRUE(waitForEnds(1));
    EXPECT_EQ(texts("setOverallText").filter(QStringLiteral("添加")).size(), 0);
    EXPECT_EQ(numbers("setItemTotal"), QList<int>({0}));
    EXPECT_EQ(texts("setStatusText"), QStringList({"下载完毕"}));
    EXPECT_EQ(endedFolder, kRunFolder);
    EXPECT_EQ(processing.started(), 0);
}

TEST_F(DownloadRunTest, ARunNeverEndsWhileATaskIsStillQueued)
{
    makePool(1);
    // Short tasks on a single worker give many moments in which one task has ended and the next
    // has not begun. A run that took such a gap for the end would leave fewer than 25 new items,
    // and five rounds make that likely to show.
    processing.setWorkMilliseconds(1);
    for (int round = 0; round < 5; ++round) {
        const int before = static_cast<int>(processing.items().size());
        monitor.resetFlags();
        ASSERT_TRUE(run->startDownload(monitor, kRunFolder, rows(25, allUpTo(25)), recordEnd()));
        ASSERT_TRUE(waitForEnds(round + 1));
        EXPECT_EQ(processing.items().size(), before + 25) << "round " << round;
    }
}

TEST_F(DownloadRunTest, ACancelWhileTasksAreMadeStopsAfterTheCurrentRow)
{
    makePool(1);
    processing.holdPositions({1});
    // The request is raised with the third line, so rows 1 to 3 become tasks and row 4 is never
    // reached.
    monitor.cancelAfter(QStringLiteral("setOverallText"), 3);
    ASSERT_TRUE(run->startDownload(monitor, kRunFolder, rows(10, allUpTo(10)), recordEnd()));
    ASSERT_TRUE(processing.waitForStarted(1));
    // Three asks while the tasks are made, one before the waiting tasks are taken out, one more
    // in the next round of the wait.
    int asks = 0;
    ASSERT_TRUE(monitor.waitFor([&](const StatusCall &call) { return call.operation == "isCancelRequested" && ++asks >= 5; },
                                20000));
    // Opened only after the fifth ask, when tasks 2 and 3 have been taken out of the queue. Opened
    // sooner, the worker could finish item 1 and pick up task 2 first.
    processing.open();
    ASSERT_TRUE(waitForEnds(1));
    EXPECT_EQ(texts("setOverallText"),
              QStringList({"添加下载任务:1 item1", "添加下载任务:2 item2", "添加下载任务:3 item3"}));
    EXPECT_EQ(numbers("setItemTotal").last(), 3);
    EXPECT_EQ(processing.positions(), QList<int>({1})) << "the waiting tasks 2 and 3 are withdrawn";
    EXPECT_EQ(texts("setStatusText"), QStringList({"下载取消"}));
    EXPECT_EQ(outcomes, std::vector<DownloadRun::Outcome>{DownloadRun::Outcome::Cancelled});
}

TEST_F(DownloadRunTest, ACancelWaitsForTheRunningTaskAndItsWaitingTasksNeverRunLater)
{
    makePool(1);
    processing.holdPositions({1});
    ASSERT_TRUE(run->startDownload(monitor, kRunFolder, rows(5, allUpTo(5)), recordEnd()));
    ASSERT_TRUE(processing.waitForStarted(1));
    monitor.requestCancel();
    ASSERT_TRUE(waitUntil([this] { return pool->busyWorkerCount() == 1 && !pool->isIdle(); }));
    // That something does not happen can only be checked by giving it time: a run that did not
    // wait for the held task would have ended within these 60 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_TRUE(run->isActive()) << "the run waits for the running task";
    EXPECT_EQ(monitor.countOf("setStatusText"), 0);
    processing.open();
    ASSERT_TRUE(waitForEnds(1));
    EXPECT_EQ(texts("setStatusText"), QStringList({"下载取消"}));

    // The cancel request stands until it is reset and would otherwise stop the second run as well.
    monitor.resetFlags();
    // The other stem gives the names new1 and new2, so a task left over from the first run would
    // stand out as item2 to item5.
    ASSERT_TRUE(run->startDownload(monitor, kRunFolder, rows(2, {1, 2}, "new"), recordEnd()));
    ASSERT_TRUE(waitForEnds(2));
    EXPECT_EQ(processedNames(), QStringList({"item1", "new1", "new2"}));
}

TEST_F(DownloadRunTest, APausedRunContinuesWithItsTasksInOrderIntoItsOwnFolder)
{
    ASSERT_NO_FATAL_FAILURE(pauseWhileTheFirstItemRuns(6));
    EXPECT_EQ(texts("setStatusText"), QStringList({"下载暂停"}));
    // Six rows less the one held by the worker.
    EXPECT_EQ(run->pausedTaskCount(), 5);
    EXPECT_EQ(run->pausedRunDirectory(), kRunFolder);
    // Item 1 belongs to the paused run and has to end first, so that the continued run starts on
    // an idle pool.
    processing.open();
    ASSERT_TRUE(waitUntil([this] { return pool->isIdle(); }));

    // Forgetting the earlier calls makes the checks below count the continued run alone; resetting
    // the flags lowers the pause request, which would otherwise still stand.
    monitor.clear();
    monitor.resetFlags();
    // Takes neither rows nor folder: both come from the paused tasks, which is why the items below
    // must still name the first folder.
    ASSERT_TRUE(run->startContinue(monitor, recordEnd()));
    ASSERT_TRUE(waitForEnds(2));
    EXPECT_EQ(processing.positions(), QList<int>({1, 2, 3, 4, 5, 6}));
    for (const ProcessedItem &item : processing.items())
        EXPECT_EQ(item.runDirectory, kRunFolder);
    // One report with the full number, unlike a new run, which counts up from 0 as it makes its
    // tasks.
    EXPECT_EQ(numbers("setItemTotal"), QList<int>({5}));
    EXPECT_EQ(monitor.countOf("showQueue"), 1);
    EXPECT_EQ(texts("setStatusText").last(), QStringLiteral("下载完毕"));
    EXPECT_EQ(endedFolder, kRunFolder);
    EXPECT_EQ(run->pausedTaskCount(), 0);
    EXPECT_FALSE(run->startContinue(monitor, recordEnd())) << "nothing left to continue";
}

TEST_F(DownloadRunTest, ANewStartDeletesThePausedTasksOfTheOldRun)
{
    ASSERT_NO_FATAL_FAILURE(pauseWhileTheFirstItemRuns(4));
    ASSERT_EQ(run->pausedTaskCount(), 3);
    processing.open();
    monitor.resetFlags();
    ASSERT_TRUE(run->startDownload(monitor, kRunFolder, rows(1, {1}, "new"), recordEnd()));
    // Checked right after the start, before any wait: the old tasks are gone by the time
    // startDownload returns, not only when the new run ends.
    EXPECT_EQ(run->pausedTaskCount(), 0);
    ASSERT_TRUE(waitForEnds(2));
    EXPECT_EQ(processedNames(), QStringList({"item1", "new1"}));
}

TEST_F(DownloadRunTest, PausedTasksLeftAtTheEndAreDeletedWithTheRun)
{
    ASSERT_NO_FATAL_FAILURE(pauseWhileTheFirstItemRuns(3));
    EXPECT_EQ(run->pausedTaskCount(), 2);
    processing.open();
    ASSERT_TRUE(waitUntil([this] { return pool->isIdle(); }));
    run.reset(); // AddressSanitizer reports the two tasks if they are not deleted here
    // TearDown dereferences `run`, so a fresh one has to take the place of the deleted one.
    run = std::make_unique<DownloadRun>(*pool, processing);
    EXPECT_EQ(processing.positions(), QList<int>({1}));
}

} // namespace
