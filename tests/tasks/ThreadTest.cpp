/*
 * Drives DefaultThread through its whole life and checks the outcome from outside. Most bodies are
 * ProbeTask objects that write their runs, deletions and stop requests into a Journal, which the
 * tests read once the thread has ended. Since a started thread deletes itself, its end is judged
 * by its absence from DefaultThreadContainer, not by asking the object. Tests that never call
 * start() may keep the thread on the stack or delete it themselves.
 */
#include "TaskProbes.h"

#include "gleanshot/tasks/DefaultThread.h"
#include "gleanshot/tasks/DefaultThreadContainer.h"
#include "veneerkit/platform/Threading.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace taskprobes;

namespace {

// After start() the object may already be gone, so the pointer serves here only as an address to
// look up in the registry. Tests that read the journal next rely on the target's deletion being
// recorded by the time the entry disappears.
bool threadHasEnded(const IRunnable *thread)
{
    return pollUntil([thread] { return !DefaultThreadContainer::instance().contains(thread); });
}

TEST(DefaultThread, WithoutTargetRunsNothingAndAnswersForItself)
{
    // Allocated on the heap because it deletes itself after running. Every query on it has to come
    // before start(); afterwards the pointer is fit only for threadHasEnded().
    auto *thread = new DefaultThread("lonely", nullptr, true);
    EXPECT_EQ(thread->name(), QByteArray("lonely"));
    EXPECT_EQ(thread->statusText(), QByteArray(""));
    EXPECT_FALSE(thread->isStopRequested());
    EXPECT_TRUE(thread->isAutoDelete());
    EXPECT_EQ(thread->threadId(), 0u);
    ASSERT_NE(thread->start(), 0u);
    EXPECT_TRUE(threadHasEnded(thread));
}

TEST(DefaultThread, PassesQueriesOnToItsTarget)
{
    Journal journal;
    ProbeTask target(journal, 3);
    // With auto-delete off and ownership refused in the next line, nothing tries to delete this
    // stack object.
    target.setAutoDelete(false);
    DefaultThread thread("CommonThread", &target, false);
    // The empty name shows that the answer does not come from the "CommonThread" given to the
    // constructor.
    EXPECT_EQ(thread.name(), QByteArray(""));
    EXPECT_EQ(thread.statusText(), QByteArray("probe 3"));
    thread.requestStop();
    EXPECT_EQ(journal.stopRequests, 1);
    // The stop request is counted in the target's journal, yet the thread's own query still
    // answers false.
    EXPECT_FALSE(thread.isStopRequested());
}

TEST(DefaultThread, MarkAndPauseFlags)
{
    DefaultThread thread("t", nullptr, false);
    EXPECT_FALSE(thread.isMarked());
    thread.setMark();
    EXPECT_TRUE(thread.isMarked());
    thread.clearMark();
    EXPECT_FALSE(thread.isMarked());
    // On a thread that was never started, pause() leaves isPaused() false; the test pins that
    // down.
    thread.pause();
    EXPECT_FALSE(thread.isPaused());
    EXPECT_EQ(thread.tag(), 0);
    thread.setTag(9);
    EXPECT_EQ(thread.tag(), 9);
}

// Two input flags and the expected result, which is their logical OR: the target survives only
// when both flags are false.
struct TargetOwnershipCase {
    bool targetAutoDelete;
    bool ownsTarget;
    bool targetDeleted;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TargetOwnershipCase; without it a failing case would be printed as raw bytes.
void PrintTo(const TargetOwnershipCase &c, std::ostream *out)
{
    *out << (c.targetAutoDelete ? "auto-delete" : "kept") << " target, "
         << (c.ownsTarget ? "owned" : "not owned");
}

class DefaultThreadTargetOwnership : public testing::TestWithParam<TargetOwnershipCase> {};

// The thread deletes itself after run(); whether the target goes with it depends on both flags,
// and it is never deleted twice.
TEST_P(DefaultThreadTargetOwnership, DeletesTheTargetExactlyWhenItShould)
{
    const TargetOwnershipCase &c = GetParam();
    Journal journal;
    auto *target = new ProbeTask(journal, 1);
    target->setAutoDelete(c.targetAutoDelete);
    auto *thread = new DefaultThread("CommonThread", target, c.ownsTarget);
    ASSERT_NE(thread->start(), 0u);
    ASSERT_TRUE(threadHasEnded(thread));

    EXPECT_EQ(journal.runs[1], 1);
    EXPECT_EQ(journal.deletions[1], c.targetDeleted ? 1 : 0);
    // Only the {false, false, false} case gets here: neither flag claimed the target, so the test
    // still owns it.
    if (!c.targetDeleted)
        delete target;
}

INSTANTIATE_TEST_SUITE_P(Cases, DefaultThreadTargetOwnership,
                         testing::Values(TargetOwnershipCase{false, false, false},
                                         TargetOwnershipCase{false, true, true},
                                         TargetOwnershipCase{true, false, true},
                                         TargetOwnershipCase{true, true, true}));

TEST(DefaultThread, BodyFindsItsOwnThreadInTheRegistry)
{
    Journal journal;
    std::atomic<RootThread *> found{nullptr};
    std::atomic<quint32> seenId{0};
    std::atomic<quint32> reportedId{0};
    // The lambda runs on the new thread and captures locals by reference, so the test must not
    // leave this scope before the body ends. The atomics carry its findings back.
    auto *target = new ProbeTask(journal, 1, ProbeTask::Gate::Open, [&](ProbeTask &) {
        seenId = vk::platform::currentThreadId();
        RootThread *thread = DefaultThreadContainer::instance().findThread(seenId);
        found = thread;
        // A failed lookup leaves reportedId at 0 and shows up as a failed expectation instead of a
        // crash on the worker.
        if (thread)
            reportedId = thread->threadId();
    });
    auto *thread = new DefaultThread("CommonThread", target, true);
    ASSERT_NE(thread->start(), 0u);
    ASSERT_TRUE(journal.waitUntil([](const Journal &j) { return j.deletedCount() == 1; }));
    ASSERT_TRUE(threadHasEnded(thread));

    EXPECT_EQ(found.load(), thread);
    EXPECT_EQ(reportedId.load(), seenId.load());
    EXPECT_NE(seenId.load(), vk::platform::currentThreadId());
}

// A thread whose checkpoint() can be seen, to follow RootMonitor::checkpoint() to it.
class CountingThread : public DefaultThread
{
public:
    using DefaultThread::DefaultThread;
    void checkpoint() override { ++checkpoints; }
    // Static because the thread object is gone when the count is read. It is shared by all
    // instances, so a test must reset it before use.
    static inline std::atomic<int> checkpoints{0};
};

TEST(DefaultThread, MonitorCheckpointReachesTheThreadThatRunsIt)
{
    CountingThread::checkpoints = 0;
    Journal journal;
    auto *target = new ProbeTask(journal, 1, ProbeTask::Gate::Open,
                                 [](ProbeTask &task) { task.checkpoint(); });
    auto *thread = new CountingThread("CommonThread", target, true);
    ASSERT_NE(thread->start(), 0u);
    ASSERT_TRUE(threadHasEnded(thread));
    EXPECT_EQ(CountingThread::checkpoints.load(), 1);

    // From a thread that no thread object runs on, nothing is reached.
    CountingThread idle("idle", nullptr, false);
    ProbeTask outside(journal, 2);
    // Runs on the test's own thread. The idle object exists but does not run there, so the count
    // stays at 1.
    outside.checkpoint();
    EXPECT_EQ(CountingThread::checkpoints.load(), 1);
}

TEST(DefaultThread, StartFailsWithoutRunningWhenNoThreadCanBeCreated)
{
    Journal journal;
    auto *thread = new DefaultThread("CommonThread", new ProbeTask(journal, 1), true);
    // Set right before start(), so that the one failure is spent on this thread's creation.
    vk::platform::failNextThreadCreations(1);
    EXPECT_EQ(thread->start(), 0u);
    EXPECT_EQ(thread->threadId(), 0u);
    delete thread; // never started, so the owner deletes it
    // Uses count() because indexing the map would insert an entry; no entry at all means that the
    // body never ran.
    EXPECT_EQ(journal.runs.count(1), 0u);
    EXPECT_EQ(journal.deletions[1], 1);
}

TEST(DefaultThread, TerminateDoesNotKillARunningThread)
{
    Journal journal;
    auto *thread = new DefaultThread("CommonThread", new ProbeTask(journal, 1, ProbeTask::Gate::Held), true);
    ASSERT_NE(thread->start(), 0u);
    // Waits until the body is held at its gate, so that terminate() meets a thread that is really
    // running.
    ASSERT_TRUE(journal.waitUntil([](const Journal &j) { return j.running == 1; }));
    EXPECT_FALSE(thread->terminate());
    journal.release(1);
    ASSERT_TRUE(threadHasEnded(thread));
    // An entry here proves that the body reached its end after the release, despite the earlier
    // terminate().
    EXPECT_EQ(journal.finishOrder, std::vector<int>{1});
    EXPECT_EQ(journal.deletions[1], 1);
}

} // namespace
