#include "TaskProbes.h"

#include "gleanshot/tasks/DefaultThreadContainer.h"
#include "gleanshot/tasks/IInfo.h"
#include "gleanshot/tasks/RootMonitor.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

using namespace taskprobes;

namespace {

// The smallest concrete monitor: RootMonitor's own behaviour and nothing else.
class PlainMonitor : public RootMonitor
{
public:
    PlainMonitor() : RootMonitor("plain") {}
    void run() override {}
    bool isAutoDelete() override { return false; }
    IInfo *describe() override { return nullptr; }
};

TEST(RootMonitor, CreationTimeIsReadFromTheClockAtConstruction)
{
    const qint64 before = std::time(nullptr);
    PlainMonitor monitor;
    const qint64 after = std::time(nullptr);
    EXPECT_GE(monitor.creationTime(), before);
    EXPECT_LE(monitor.creationTime(), after);
}

TEST(RootMonitor, RunnablesMadeInTheSameSecondHaveEqualCreationTimes)
{
    FakeClock clock(1700000000);
    PlainMonitor first;
    PlainMonitor second;
    clock.set(1700000001);
    PlainMonitor third;
    EXPECT_EQ(first.creationTime(), second.creationTime());
    EXPECT_EQ(third.creationTime(), first.creationTime() + 1);
}

TEST(RootMonitor, KeepsStateButIgnoresStopRequests)
{
    PlainMonitor monitor;
    EXPECT_EQ(monitor.name(), QByteArray("plain"));
    EXPECT_EQ(monitor.statusText(), QByteArray("0"));
    monitor.requestStop();
    EXPECT_FALSE(monitor.isStopRequested());

    EXPECT_FALSE(monitor.isPaused());
    monitor.pause();
    EXPECT_TRUE(monitor.isPaused());
    monitor.resume();
    EXPECT_FALSE(monitor.isPaused());

    EXPECT_EQ(monitor.tag(), 0);
    monitor.setTag(-5);
    EXPECT_EQ(monitor.tag(), -5);
}

TEST(DefaultThreadContainer, HoldsAMonitorFromConstructionToDestructionEvenIfNeverRun)
{
    DefaultThreadContainer &registry = DefaultThreadContainer::instance();
    auto *monitor = new PlainMonitor;
    EXPECT_TRUE(registry.contains(monitor));
    const IRunnable *address = monitor;
    delete monitor;
    EXPECT_FALSE(registry.contains(address));
}

TEST(DefaultThreadContainer, AddingTwiceAndRemovingAnAbsentEntryAreHarmless)
{
    DefaultThreadContainer &registry = DefaultThreadContainer::instance();
    PlainMonitor monitor;
    registry.add(&monitor);
    registry.remove(&monitor);
    EXPECT_FALSE(registry.contains(&monitor));
    registry.remove(&monitor);
    EXPECT_FALSE(registry.contains(&monitor));
    registry.add(&monitor); // back in, so that the destructor's removal has its entry
    EXPECT_TRUE(registry.contains(&monitor));
}

TEST(RootMonitor, DescribeMakesAFreshRecordEachTime)
{
    Journal journal;
    ProbeTask task(journal, 1);
    std::unique_ptr<IInfo> first(task.describe());
    std::unique_ptr<IInfo> second(task.describe());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    first->setName("changed");
    EXPECT_EQ(second->getName(), QByteArray("probe"));
}

} // namespace
