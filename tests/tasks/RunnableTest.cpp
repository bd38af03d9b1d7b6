/*
 * Checks what the base monitor provides by itself, the registry that monitors enter and leave, and
 * the records that tasks make to describe themselves. A minimal monitor stands for the base
 * behaviour, because its own overrides do nothing. Construction reads the clock and registers the
 * object and destruction removes it, so several tests work simply by creating and deleting
 * monitors.
 */
#include "TaskProbes.h"

#include "gleanshot/tasks/DefaultThreadContainer.h"
#include "gleanshot/tasks/DownloadTask.h"
#include "gleanshot/tasks/IInfo.h"
#include "gleanshot/tasks/PictureTasks.h"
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
    // The tests own their monitors, mostly on the stack, so nothing else may delete them.
    bool isAutoDelete() override { return false; }
    IInfo *describe() override { return nullptr; }
};

TEST(RootMonitor, CreationTimeIsReadFromTheClockAtConstruction)
{
    // The real clock may tick during the test, so the creation time is bracketed between two
    // readings and not compared with one value.
    const qint64 before = std::time(nullptr);
    PlainMonitor monitor;
    const qint64 after = std::time(nullptr);
    EXPECT_GE(monitor.creationTime(), before);
    EXPECT_LE(monitor.creationTime(), after);
}

TEST(RootMonitor, RunnablesMadeInTheSameSecondHaveEqualCreationTimes)
{
    // With the real clock the second could change between two constructions; the fake one moves
    // only when set.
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
    // The base class accepts the request without recording it, unlike pause(), which does change
    // the state.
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
    // The conversion to the base pointer is done while the monitor exists. After the delete the
    // address serves only for the lookup and is not dereferenced by the test.
    const IRunnable *address = monitor;
    delete monitor;
    EXPECT_FALSE(registry.contains(address));
}

TEST(DefaultThreadContainer, AddingTwiceAndRemovingAnAbsentEntryAreHarmless)
{
    DefaultThreadContainer &registry = DefaultThreadContainer::instance();
    PlainMonitor monitor;
    // The constructor has already registered the monitor, so this is a second add. A single remove
    // must then be enough, which shows that entries are not counted.
    registry.add(&monitor);
    registry.remove(&monitor);
    EXPECT_FALSE(registry.contains(&monitor));
    registry.remove(&monitor);
    EXPECT_FALSE(registry.contains(&monitor));
    registry.add(&monitor); // back in, so that the destructor's removal has its entry
    EXPECT_TRUE(registry.contains(&monitor));
}

// The caller owns and deletes each record, so a task must never hand out the same one twice.
TEST(TaskDescribe, EveryCallMakesAFreshRecord)
{
    DownloadTask download;
    download.setItemName(QStringLiteral("shirt"));
    LoadImageTask load;
    const struct {
        IMonitor *task;
        QByteArray name;
    } cases[] = {
        {&download, QByteArray("shirt")},
        {&load, QByteArray("\xD5\xFD\xD4\xDA\xBC\xD3\xD4\xD8\xCD\xBC\xC6\xAC")}, // 正在加载图片, GBK
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The unique_ptr takes over the caller's duty to delete the record.
        std::unique_ptr<IInfo> first(c.task->describe());
        std::unique_ptr<IInfo> second(c.task->describe());
        ASSERT_TRUE(first && second);
        EXPECT_NE(first.get(), second.get());
        // Different addresses alone would not rule out shared contents, so the first record is
        // changed and the second must still show the original name and number text.
        first->setName("changed");
        first->setNumberText("7");
        EXPECT_EQ(second->getName(), c.name);
        EXPECT_EQ(second->getNumberText(), QByteArray("0"));
    }
}

} // namespace
