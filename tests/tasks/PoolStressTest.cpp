/*
 * Runs the pool under contention and then accounts for each task by its id. Four producers add
 * 20000 self-deleting tasks while a controller changes the maximum and repeatedly withdraws and
 * re-adds whatever is waiting. The tasks count their own runs and deletions in a shared tally of
 * atomics, and the controller counts the ones it keeps at the end. The totals are compared only
 * after the last deletion has been seen.
 */
#include "TaskProbes.h"

#include "gleanshot/tasks/IInfo.h"
#include "gleanshot/tasks/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace taskprobes;

namespace {

constexpr int kProducers = 4;
constexpr int kTasksPerProducer = 5000;
constexpr int kTasks = kProducers * kTasksPerProducer;

// Counters indexed by task id. The vectors get their full size at once because an atomic cannot be
// moved, so a vector of them cannot grow later.
struct Tally {
    std::vector<std::atomic<int>> runs = std::vector<std::atomic<int>>(kTasks);
    std::vector<std::atomic<int>> deletions = std::vector<std::atomic<int>>(kTasks);
    std::vector<std::atomic<int>> handedBack = std::vector<std::atomic<int>>(kTasks);
    std::atomic<int> totalRuns{0};
    std::atomic<int> totalDeletions{0};
};

class CountedTask : public RootMonitor
{
public:
    CountedTask(Tally &tally, int id) : RootMonitor(QByteArray()), tally(tally), id(id) {}
    // Counting in the destructor exposes both a leaked task and one deleted twice. The entry for
    // the id is raised before the total, so whoever sees the full total also finds the single
    // counts complete.
    ~CountedTask() override
    {
        ++tally.deletions[id];
        ++tally.totalDeletions;
    }
    void run() override
    {
        ++tally.runs[id];
        ++tally.totalRuns;
    }
    bool isAutoDelete() override { return true; }
    IInfo *describe() override { return nullptr; }

    Tally &tally;
    const int id;
};

// Producers add tasks while a controller keeps changing the maximum and pausing and continuing
// (withdrawing the waiting tasks and adding them again). In the end every task has run exactly
// once or was handed back by the last withdrawal, and no worker is left.
TEST(ThreadPoolStress, EveryTaskRunsOnceOrIsHandedBackUnderConcurrentChanges)
{
    // Declared before the pool, so it is destroyed after it: tasks that the pool deletes while
    // shutting down still write here.
    Tally tally;
    // The task limit is far above the 20000 tasks, so none is dropped for a full queue; a dropped
    // task would be neither run nor handed back.
    auto pool = std::make_unique<ThreadPool>(3, 1000000);
    std::atomic<int> producersLeft{kProducers};
    std::atomic<int> refusals{0};

    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kTasksPerProducer; ++i) {
                // Each producer has its own block of ids: producer 2 with i = 10 creates task
                // 10010. The task may already be run and deleted when addTask returns, so it is
                // not touched afterwards.
                if (pool->addTask(new CountedTask(tally, p * kTasksPerProducer + i)) != 0)
                    ++refusals;
            }
            --producersLeft;
        });
    }

    std::thread controller([&] {
        const quint32 maxima[] = {5, 0, 8, 1, 3, 10, 2};
        QList<IMonitor *> withdrawn;
        for (int round = 0; producersLeft > 0 && round < 1000000; ++round) {
            pool->setMaxWorkers(maxima[round % std::size(maxima)]);
            // The list is replaced on each call, so tasks added again in the previous round are
            // not added a second time.
            pool->withdrawQueued(withdrawn);
            for (IMonitor *task : withdrawn) {
                if (pool->addTask(task) != 0)
                    ++refusals;
            }
            std::this_thread::yield();
        }
        pool->setMaxWorkers(4);
        // The last pause keeps what it takes back.
        pool->withdrawQueued(withdrawn);
        for (IMonitor *task : withdrawn) {
            // The id is read from the task, so the count has to come before the delete.
            ++tally.handedBack[static_cast<CountedTask *>(task)->id];
            delete task;
        }
    });

    for (std::thread &producer : producers)
        producer.join();
    controller.join();

    ASSERT_TRUE(pollUntil([&] { return tally.totalDeletions.load() == kTasks; }))
        << tally.totalDeletions.load() << " of " << kTasks << " tasks ended";
    EXPECT_EQ(refusals.load(), 0);
    int handedBack = 0;
    for (int id = 0; id < kTasks; ++id) {
        ASSERT_EQ(tally.runs[id] + tally.handedBack[id], 1) << "task " << id;
        ASSERT_EQ(tally.deletions[id], 1) << "task " << id;
        handedBack += tally.handedBack[id];
    }
    EXPECT_EQ(tally.totalRuns.load() + handedBack, kTasks);
    EXPECT_TRUE(pollUntil([&] { return pool->liveWorkerCount() == 0; }));
    EXPECT_EQ(pool->busyWorkerCount(), 0);
    pool.reset();
    // Destroying the pool must not delete a task again that has already ended.
    EXPECT_EQ(tally.totalDeletions.load(), kTasks);
}

} // namespace
