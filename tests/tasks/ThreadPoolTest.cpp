/*
 * Exercises the pool's scheduling: when workers start and leave, the order in which waiting tasks
 * run, the queue limit, shutdown and failed thread creation. Tests hand in probe tasks with chosen
 * creation times, hold them at gates to freeze the pool in a known state, and then read the
 * journal. A held task keeps its worker busy, so whatever is added beyond the maximum has to wait.
 * Tasks that the pool accepts or refuses are deleted by it, while withdrawn ones belong to the
 * test until they are added again.
 */
#include "TaskProbes.h"

#include "gleanshot/tasks/DefaultThread.h"
#include "gleanshot/tasks/DefaultThreadContainer.h"
#include "gleanshot/tasks/IInfo.h"
#include "gleanshot/tasks/ThreadPool.h"
#include "veneerkit/platform/Threading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

using namespace taskprobes;

namespace {

using Gate = ProbeTask::Gate;

// The downcast is valid because these tests put nothing but ProbeTask objects into the pool.
std::vector<int> idsOf(const QList<IMonitor *> &tasks)
{
    std::vector<int> ids;
    for (IMonitor *task : tasks)
        ids.push_back(static_cast<ProbeTask *>(task)->id());
    return ids;
}

// Every test owns its pool and journal; the clock is fake so creation times can be chosen.
class ThreadPoolTest : public testing::Test
{
protected:
    // The gates open first because the pool's destructor waits for running tasks; otherwise a test
    // that ended early would sit here until the gate wait times out.
    ~ThreadPoolTest() override
    {
        journal.releaseAll();
        pool.reset();
    }

    // The clock is set before construction because that is when the creation time is read. Tasks
    // are held by default, so they occupy a worker until released.
    ProbeTask *task(int id, qint64 created, Gate gate = Gate::Held)
    {
        clock.set(created);
        return new ProbeTask(journal, id, gate);
    }

    // The answer 0 does not prove that the task was kept, since a full queue also answers 0. A
    // failed assertion here leaves only this helper, not the calling test.
    void add(ProbeTask *task) { ASSERT_EQ(pool->addTask(task), 0); }

    bool waitStarted(size_t count)
    {
        return journal.waitUntil([count](const Journal &j) { return j.startOrder.size() >= count; });
    }

    // Deletion is the last thing a task reports, so for tasks that run this also means that they
    // have finished.
    bool waitDeleted(size_t count)
    {
        return journal.waitUntil([count](const Journal &j) { return j.deletedCount() >= count; });
    }

    // Leaving workers do not report to the journal, so their count has to be polled.
    bool waitNoWorker()
    {
        return pollUntil([this] { return pool->liveWorkerCount() == 0; });
    }

    // Members are destroyed in reverse order, so the journal outlives the pool and the tasks that
    // report to it.
    FakeClock clock{1000};
    Journal journal;
    std::unique_ptr<ThreadPool> pool;
};

TEST_F(ThreadPoolTest, NewPoolHasNoBusyWorkerAndRefusesANullTask)
{
    pool = std::make_unique<ThreadPool>(5, 100);
    EXPECT_EQ(pool->busyWorkerCount(), 0);
    // A null task is answered with -1 and must not cause a worker to start.
    EXPECT_EQ(pool->addTask(nullptr), -1);
    EXPECT_EQ(pool->liveWorkerCount(), 0);
}

TEST_F(ThreadPoolTest, FirstTasksStartAtOnceTheRestWaitAndRunOldestFirst)
{
    pool = std::make_unique<ThreadPool>(5, 100);
    for (int id = 1; id <= 5; ++id)
        add(task(id, 100));
    // Handed in with times 203, 201 and 202, so the queue order by creation time is 7, 8, 6.
    add(task(6, 203));
    add(task(7, 201));
    add(task(8, 202));
    ASSERT_TRUE(waitStarted(5));
    EXPECT_EQ(pool->busyWorkerCount(), 5);
    // The journal can be read directly here because all five running tasks are held and nothing
    // else can start. The five threads may report in any order, hence the sort.
    std::vector<int> firstFive = journal.startOrder;
    std::sort(firstFive.begin(), firstFive.end());
    EXPECT_EQ(firstFive, (std::vector<int>{1, 2, 3, 4, 5}));

    // Only the three late tasks went through the queue, and it is kept by creation time.
    QList<IMonitor *> waiting;
    pool->withdrawQueued(waiting);
    EXPECT_EQ(idsOf(waiting), (std::vector<int>{7, 8, 6}));
    QList<IMonitor *> nothing;
    pool->withdrawQueued(nothing);
    EXPECT_TRUE(nothing.isEmpty());
    for (IMonitor *waitingTask : waiting)
        ASSERT_EQ(pool->addTask(waitingTask), 0);

    // Whichever worker finishes first takes the oldest waiting task.
    const std::pair<int, int> handOver[] = {{3, 7}, {1, 8}, {5, 6}};
    // One task is released at a time, so only its worker is free to take the next. Releasing 3
    // starts 7 (time 201), 1 starts 8 (202) and 5 starts 6 (203), each on the thread of the task
    // that ended.
    size_t started = 5;
    for (const auto &[finishing, next] : handOver) {
        journal.release(finishing);
        ASSERT_TRUE(waitStarted(++started));
        EXPECT_EQ(journal.startOrder.back(), next);
        EXPECT_EQ(journal.threadOf[next], journal.threadOf[finishing]);
    }
    journal.releaseAll();
    ASSERT_TRUE(waitDeleted(8));
    // Read without polling right after the last deletion, so a worker must stop counting as busy
    // before its task is deleted.
    EXPECT_EQ(pool->busyWorkerCount(), 0);
    ASSERT_TRUE(waitNoWorker());
}

TEST_F(ThreadPoolTest, WithdrawnAndReaddedTasksRunBeforeLaterOnes)
{
    pool = std::make_unique<ThreadPool>(1, 100);
    add(task(1, 100));
    ASSERT_TRUE(waitStarted(1));
    // These gates are open, yet the tasks stay queued because task 1 holds the only worker.
    add(task(2, 110, Gate::Open));
    add(task(3, 120, Gate::Open));
    QList<IMonitor *> paused;
    pool->withdrawQueued(paused);
    ASSERT_EQ(idsOf(paused), (std::vector<int>{2, 3}));

    // The queue ends up with times 110, 120, 125 and 130. Tasks 2 and 3 keep their creation times
    // when added again, so they go ahead of 5 and 4 although they were handed in last.
    add(task(4, 130, Gate::Open));
    add(task(5, 125, Gate::Open));
    for (IMonitor *again : paused)
        ASSERT_EQ(pool->addTask(again), 0);
    journal.release(1);
    ASSERT_TRUE(waitDeleted(5));
    EXPECT_EQ(journal.startOrder, (std::vector<int>{1, 2, 3, 5, 4}));
}

TEST_F(ThreadPoolTest, WithdrawQueuedReplacesTheListEvenWhenTheQueueIsEmpty)
{
    pool = std::make_unique<ThreadPool>(2, 100);
    // This task lives on the stack and was never given to the pool, so its pointer may be dropped
    // from the list but must not be deleted.
    ProbeTask stranger(journal, 99);
    QList<IMonitor *> tasks{&stranger};
    pool->withdrawQueued(tasks);
    EXPECT_TRUE(tasks.isEmpty());
}

// The expected count is the smaller of the new maximum and 5 + waiting: 20 waiting tasks with
// maximum 10 give 10, and 2 waiting give 7.
struct GrowCase {
    int waiting;
    quint32 newMaximum;
    int runningAfter;
};

void PrintTo(const GrowCase &c, std::ostream *out)
{
    *out << c.waiting << " waiting, maximum 5 to " << c.newMaximum;
}

// Takes the parameter through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class ThreadPoolGrowTest : public ThreadPoolTest, public testing::WithParamInterface<GrowCase> {};

// Raising the maximum starts one worker per waiting task, up to the new maximum; lowering it
// afterwards stops none of them.
TEST_P(ThreadPoolGrowTest, RaisingTheMaximumStartsWorkersAtOnceLoweringStopsNone)
{
    const GrowCase &c = GetParam();
    pool = std::make_unique<ThreadPool>(5, 100000);
    const int total = 5 + c.waiting;
    for (int id = 1; id <= total; ++id)
        add(task(id, 100 + id));
    ASSERT_TRUE(waitStarted(5));

    pool->setMaxWorkers(c.newMaximum);
    ASSERT_TRUE(waitStarted(static_cast<size_t>(c.runningAfter)));
    EXPECT_EQ(pool->busyWorkerCount(), c.runningAfter);
    EXPECT_EQ(pool->liveWorkerCount(), c.runningAfter);

    pool->setMaxWorkers(2);
    EXPECT_EQ(pool->liveWorkerCount(), c.runningAfter);
    // The worker count alone would not show that the tasks go on, so the journal confirms that
    // they are still inside run().
    EXPECT_TRUE(journal.waitUntil([&](const Journal &j) { return j.running == c.runningAfter; }));

    journal.releaseAll();
    ASSERT_TRUE(waitDeleted(static_cast<size_t>(total)));
    // One start per task: none was lost in the queue and none ran twice.
    EXPECT_EQ(journal.startOrder.size(), static_cast<size_t>(total));
    EXPECT_EQ(pool->busyWorkerCount(), 0);
    ASSERT_TRUE(waitNoWorker());
}

INSTANTIATE_TEST_SUITE_P(Cases, ThreadPoolGrowTest,
                         testing::Values(GrowCase{20, 10, 10}, GrowCase{2, 10, 7}));

TEST_F(ThreadPoolTest, AMaximumOfZeroStillRunsTasksOnOneWorker)
{
    pool = std::make_unique<ThreadPool>(5, 100);
    // Zero acts like one: task 1 gets a worker, and task 2 waits for that same worker instead of
    // getting its own.
    pool->setMaxWorkers(0);
    add(task(1, 100));
    add(task(2, 101, Gate::Open));
    ASSERT_TRUE(waitStarted(1));
    EXPECT_EQ(pool->liveWorkerCount(), 1);
    journal.release(1);
    ASSERT_TRUE(waitDeleted(2));
    EXPECT_EQ(journal.startOrder, (std::vector<int>{1, 2}));
    EXPECT_EQ(journal.threadOf[1], journal.threadOf[2]);
}

struct CapacityCase {
    quint32 maxTasks;
    std::vector<int> kept; // of the tasks 2, 3 and 4 handed in while task 1 runs
};

void PrintTo(const CapacityCase &c, std::ostream *out)
{
    *out << "1 worker, " << c.maxTasks << " tasks";
}

class ThreadPoolCapacityTest : public ThreadPoolTest, public testing::WithParamInterface<CapacityCase> {};

// The queue holds maxTasks - maxWorkers tasks, but an empty queue always takes one. A refused task
// is deleted and addTask still answers 0.
TEST_P(ThreadPoolCapacityTest, AFullQueueDeletesTheRefusedTaskAndStillAnswersZero)
{
    const CapacityCase &c = GetParam();
    pool = std::make_unique<ThreadPool>(1, c.maxTasks);
    add(task(1, 100));
    ASSERT_TRUE(waitStarted(1));
    for (int id = 2; id <= 4; ++id)
        add(task(id, 100 + id));
    // Three tasks are offered while task 1 is held, so those not kept are the only deletions at
    // this point and the count can be compared exactly.
    const size_t refused = 3 - c.kept.size();
    EXPECT_TRUE(journal.waitUntil([refused](const Journal &j) { return j.deletedCount() == refused; }));
    QList<IMonitor *> waiting;
    pool->withdrawQueued(waiting);
    EXPECT_EQ(idsOf(waiting), c.kept);
    for (int id : c.kept)
        EXPECT_EQ(journal.deletions.count(id), 0u) << "task " << id;
    // Withdrawal hands the tasks to the caller, so the pool will no longer delete them.
    qDeleteAll(waiting);
}

// With 3 tasks and 1 worker the queue has 2 places, so task 4 is refused. With 1 task there are 0
// places, but the empty queue still takes task 2. With 10 there are 9 places and all three stay.
INSTANTIATE_TEST_SUITE_P(Cases, ThreadPoolCapacityTest,
                         testing::Values(CapacityCase{3, {2, 3}}, CapacityCase{1, {2}},
                                         CapacityCase{10, {2, 3, 4}}));

TEST_F(ThreadPoolTest, DestructionWaitsForRunningTasksAndDropsWaitingOnes)
{
    pool = std::make_unique<ThreadPool>(2, 100);
    for (int id = 1; id <= 5; ++id)
        add(task(id, 100 + id));
    ASSERT_TRUE(waitStarted(2));

    // The destructor blocks until the running tasks end, so it needs its own thread; this one has
    // to stay free to open the gates.
    std::thread destroyer([this] {
        pool.reset();
        journal.note("destroyed");
    });
    // The destructor asks both running tasks to stop; they ignore it and run on.
    ASSERT_TRUE(journal.waitUntil([](const Journal &j) { return j.stopRequests == 2; }));
    // The waiting tasks are gone at once, unrun.
    ASSERT_TRUE(journal.waitUntil([](const Journal &j) { return j.deletedCount() == 3; }));
    // The two events are the starts of tasks 1 and 2. A destructor that did not wait could already
    // have added a third, "destroyed".
    EXPECT_EQ(journal.events.size(), 2u);

    journal.releaseAll();
    ASSERT_TRUE(journal.waitUntil([](const Journal &j) { return j.events.size() == 5; }));
    destroyer.join();
    // The five events are two starts, two finishes and this note. Its place at the end shows that
    // the destructor returned only after both tasks had finished.
    EXPECT_EQ(journal.events.back(), "destroyed");
    std::vector<int> ran = journal.startOrder;
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(journal.deletedCount(), 5u);
}

TEST_F(ThreadPoolTest, AStoppingPoolRefusesAndDeletesNewTasks)
{
    pool = std::make_unique<ThreadPool>(1, 100);
    // reset() empties the unique_ptr before the destructor runs, so the pool has to be reached
    // through a raw pointer. The object still exists meanwhile because held task 1 keeps the
    // destructor waiting.
    ThreadPool *stopping = pool.get();
    add(task(1, 100));
    ASSERT_TRUE(waitStarted(1));
    std::thread destroyer([this] { pool.reset(); });
    ASSERT_TRUE(journal.waitUntil([](const Journal &j) { return j.stopRequests == 1; }));

    // The producer of a run may still hand in tasks while the view destroys the pool.
    EXPECT_EQ(stopping->addTask(task(2, 101, Gate::Open)), -2);
    // Unlike a full queue, which answers 0, a stopping pool answers -2. In both cases it deletes
    // the task, so the caller must not.
    EXPECT_EQ(journal.deletions[2], 1);
    journal.release(1);
    destroyer.join();
    EXPECT_EQ(journal.runs.count(2), 0u);
}

TEST_F(ThreadPoolTest, AWorkerDescribesItsCurrentTaskWithItsThreadValues)
{
    pool = std::make_unique<ThreadPool>(1, 10);
    std::unique_ptr<IInfo> record;
    QByteArray workerStatus;
    QByteArray threadName;
    // The body runs on the worker's thread, so the current thread id leads through the registry to
    // the thread object whose target is the worker. The locals it fills are read only after the
    // task's deletion has been reported.
    auto *probe = new ProbeTask(journal, 7, Gate::Open, [&](ProbeTask &) {
        RootThread *found =
            DefaultThreadContainer::instance().findThread(vk::platform::currentThreadId());
        auto *thread = dynamic_cast<DefaultThread *>(found);
        // If the lookup fails, the record stays null and the assertion after the wait reports it.
        if (!thread)
            return;
        threadName = thread->name();
        // The probe's own record says unmarked, so a mark in the result proves that the worker
        // filled it in from its thread.
        thread->setMark();
        IMonitor *worker = thread->target();
        workerStatus = worker->statusText();
        record.reset(worker->describe());
    });
    add(probe);
    ASSERT_TRUE(waitDeleted(1));

    EXPECT_EQ(threadName, QByteArray("ThreadPool::Worker"));
    // While it has a task, a worker answers with that task's status text and not its own.
    EXPECT_EQ(workerStatus, QByteArray("probe 7"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->getName(), QByteArray("probe"));
    EXPECT_EQ(record->getNumber(), 7);
    EXPECT_EQ(static_cast<quint32>(record->getThreadId()), journal.threadOf[7]);
    EXPECT_FALSE(record->isThreadPaused());
    EXPECT_TRUE(record->isThreadMarked());
}

TEST_F(ThreadPoolTest, AWorkerWithoutTaskDescribesNothing)
{
    pool = std::make_unique<ThreadPool>(1, 10);
    // Built directly and never run, which shows the worker's answers when it has neither a task
    // nor a thread.
    ThreadPool::Worker idle(nullptr, pool.get(), nullptr);
    EXPECT_EQ(idle.describe(), nullptr);
    EXPECT_EQ(idle.statusText(), QByteArray("0"));
    EXPECT_EQ(idle.name(), QByteArray("ThreadPool::Worker"));
    EXPECT_FALSE(idle.isAutoDelete());
    // A worker ignores tags but, unlike the base monitor, does record a stop request.
    idle.setTag(4);
    EXPECT_EQ(idle.tag(), 0);
    EXPECT_FALSE(idle.isStopRequested());
    idle.requestStop();
    EXPECT_TRUE(idle.isStopRequested());

    ProbeTask first(journal, 1);
    // A worker already speaks for the task it was given before it has started to run it.
    ThreadPool::Worker waitingToStart(&first, pool.get(), nullptr);
    EXPECT_EQ(waitingToStart.statusText(), QByteArray("probe 1"));
}

TEST_F(ThreadPoolTest, TaskOfAWorkerThatCannotStartGoesBackToTheQueue)
{
    pool = std::make_unique<ThreadPool>(2, 10);
    // Only the next thread creation fails. The task must survive that: it is neither deleted nor
    // refused, and the worker count returns to 0.
    vk::platform::failNextThreadCreations(1);
    add(task(1, 100, Gate::Open));
    EXPECT_EQ(pool->liveWorkerCount(), 0);
    EXPECT_EQ(journal.deletedCount(), 0u);

    // Nothing retries on its own here; this second add brings up a worker, and task 1 is then run
    // as well. Their order is left open because the maximum allows two workers.
    add(task(2, 101, Gate::Open));
    ASSERT_TRUE(waitDeleted(2));
    EXPECT_EQ(journal.runs[1], 1);
    EXPECT_EQ(journal.runs[2], 1);
    ASSERT_TRUE(waitNoWorker());
}

// A failed start while raising the maximum stops the raise and leaves the counts as they were, so
// a later raise starts the full number of workers.
TEST_F(ThreadPoolTest, RaisingStopsAtAWorkerThatCannotStartAndKeepsTheCountsRight)
{
    pool = std::make_unique<ThreadPool>(1, 100);
    for (int id = 1; id <= 4; ++id)
        add(task(id, 100 + id));
    ASSERT_TRUE(waitStarted(1));

    // The raise needs three more workers and the first of them fails. The task meant for it must
    // return to its place, so the queue still reads 2, 3, 4.
    vk::platform::failNextThreadCreations(1);
    pool->setMaxWorkers(4);
    EXPECT_EQ(pool->liveWorkerCount(), 1);
    QList<IMonitor *> waiting;
    pool->withdrawQueued(waiting);
    EXPECT_EQ(idsOf(waiting), (std::vector<int>{2, 3, 4}));
    for (IMonitor *again : waiting)
        ASSERT_EQ(pool->addTask(again), 0);

    // Lowering first makes the next call a genuine raise again.
    pool->setMaxWorkers(1);
    pool->setMaxWorkers(4);
    // All four tasks are held, so four starts need four workers at once. A failed start that was
    // still counted would leave room for only three.
    ASSERT_TRUE(waitStarted(4));
    EXPECT_EQ(pool->busyWorkerCount(), 4);
    journal.releaseAll();
    ASSERT_TRUE(waitDeleted(4));
    ASSERT_TRUE(waitNoWorker());
}

// Right after its task the only worker idles briefly and then leaves; a task handed in around
// that moment (the pool is at its maximum, so no worker is made for it) must still be run, by
// the idle worker or by a successor that the leaving worker starts.
TEST_F(ThreadPoolTest, ATaskQueuedWhileTheOnlyWorkerIdlesOrLeavesStillRuns)
{
    pool = std::make_unique<ThreadPool>(1, 10);
    for (int id = 1; id <= 5; ++id) {
        add(task(id, 100 + id, Gate::Open));
        // The wait ends as soon as the task is deleted, so the next add falls close to the moment
        // when the worker idles or leaves.
        ASSERT_TRUE(waitDeleted(static_cast<size_t>(id))) << "task " << id << " never ran";
    }
    for (int id = 1; id <= 5; ++id)
        EXPECT_EQ(journal.runs[id], 1);
    ASSERT_TRUE(waitNoWorker());
}

TEST_F(ThreadPoolTest, WorkersLeaveWhenTheQueueIsEmptyAndNewTasksGetNewWorkers)
{
    pool = std::make_unique<ThreadPool>(2, 10);
    add(task(1, 100, Gate::Open));
    ASSERT_TRUE(waitDeleted(1));
    // Without this wait the first worker might still be idling and take task 2 itself, and the
    // thread ids would then be equal.
    ASSERT_TRUE(waitNoWorker());
    add(task(2, 101, Gate::Open));
    ASSERT_TRUE(waitDeleted(2));
    // Each task ran on a worker thread of its own: the first worker had left, so the second task
    // got a new one.
    EXPECT_NE(journal.threadOf[1], vk::platform::currentThreadId());
    EXPECT_NE(journal.threadOf[2], vk::platform::currentThreadId());
    EXPECT_NE(journal.threadOf[2], journal.threadOf[1]);
    EXPECT_EQ(journal.runs[2], 1);
    ASSERT_TRUE(waitNoWorker());
}

} // namespace
