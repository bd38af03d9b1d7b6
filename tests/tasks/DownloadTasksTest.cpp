/*
 * Checks the download and picture tasks against mocked views, first by calling run() or describe()
 * directly and then through a ThreadPool. A direct run shows which view calls a task makes and
 * with what arguments; a pooled run shows that the task executes and then leaves
 * DefaultThreadContainer. In the pooled tests the view is declared before the pool, so it is
 * destroyed after it. Expectations are set before the task that meets them is added, because a
 * worker may call the view at once.
 */
#include "TaskProbes.h"

#include "gleanshot/tasks/DefaultThreadContainer.h"
#include "gleanshot/tasks/DownloadTask.h"
#include "gleanshot/tasks/IAlbumView.h"
#include "gleanshot/tasks/IInfo.h"
#include "gleanshot/tasks/IItemProcessing.h"
#include "gleanshot/tasks/PictureTasks.h"
#include "gleanshot/tasks/ThreadPool.h"
#include "veneerkit/platform/CodePage.h"
#include "veneerkit/platform/Threading.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace taskprobes;
using testing::_;
using testing::InSequence;
using testing::Invoke;

namespace {

class FakeItemProcessing : public IItemProcessing
{
public:
    MOCK_METHOD(void, processItem,
                (qint32 listPosition, QString itemAddress, QString itemName, QString runDirectory),
                (override));
};

class FakeAlbumView : public IAlbumView
{
public:
    MOCK_METHOD(void, showPendingItems, (), (override));
    MOCK_METHOD(void, enableButton, (int controlId), (override));
    MOCK_METHOD(void, tickCheckBox, (int controlId), (override));
    MOCK_METHOD(void, loadThumbnails, (), (override));
};

// Returns a raw pointer that the caller must own: either a unique_ptr holds it or a pool takes it
// through addTask. The name goes through itemNameFromFirstColumn, so "5.shirt" gives a task named
// "shirt".
DownloadTask *makeDownloadTask(IItemProcessing *view, qint32 index, const QString &firstColumn)
{
    auto *task = new DownloadTask;
    task->setItemIndex(index);
    task->setItemAddress(QStringLiteral("http://item.example/item.htm?id=%1").arg(index));
    task->setItemName(DownloadTask::itemNameFromFirstColumn(firstColumn));
    task->setDownloadDir(QStringLiteral("/tmp/run/shop.example"));
    task->setView(view);
    return task;
}

struct NameCase {
    const char *firstColumn;
    const char *itemName;
};

// Names the case by its first column, bytes outside ASCII in hex.
void PrintTo(const NameCase &c, std::ostream *out)
{
    *out << '[';
    // Bytes are printed one by one, so the first character of "3.连衣裙" comes out as \xe8\xbf\x9e.
    for (const char *p = c.firstColumn; *p; ++p) {
        // Where char is signed, a byte such as 0xE8 is negative and would pass the ASCII test
        // below without this cast.
        const auto byte = static_cast<unsigned char>(*p);
        if (byte < 0x80)
            *out << *p;
        else
            *out << "\\x" << std::hex << int(byte) << std::dec;
    }
    *out << ']';
}

class DownloadTaskName : public testing::TestWithParam<NameCase> {};

TEST_P(DownloadTaskName, TakesTheNameAfterTheRowNumber)
{
    EXPECT_EQ(DownloadTask::itemNameFromFirstColumn(QString::fromUtf8(GetParam().firstColumn)),
              QString::fromUtf8(GetParam().itemName));
}

// The cut is at the first dot only, so "a.b.c" keeps "b.c". A dot in first place does not count
// and ".shirt" stays whole, as does text without a dot, while "7." leaves an empty name.
INSTANTIATE_TEST_SUITE_P(Cases, DownloadTaskName,
                         testing::Values(NameCase{"12.shirt", "shirt"}, NameCase{"a.b.c", "b.c"},
                                         NameCase{"shirt", "shirt"}, NameCase{".shirt", ".shirt"},
                                         NameCase{"3.连衣裙", "连衣裙"}, NameCase{"7.", ""},
                                         NameCase{"", ""}));

TEST(DownloadTask, RunHandsItsFieldsToTheItemProcessing)
{
    FakeItemProcessing view;
    // No pool is involved, so the unique_ptr frees the task; isAutoDelete() is only a flag here
    // and run() must not delete the object.
    std::unique_ptr<DownloadTask> task(makeDownloadTask(&view, 5, QStringLiteral("5.shirt")));
    EXPECT_CALL(view, processItem(5, QStringLiteral("http://item.example/item.htm?id=5"),
                                  QStringLiteral("shirt"), QStringLiteral("/tmp/run/shop.example")));
    task->run();
    EXPECT_TRUE(task->isAutoDelete());
    EXPECT_EQ(task->name(), QByteArray());
    EXPECT_EQ(task->downloadDir(), QStringLiteral("/tmp/run/shop.example"));
}

TEST(DownloadTask, DescribesItselfByItemNameInTheAnsiCodePage)
{
    std::unique_ptr<DownloadTask> task(makeDownloadTask(nullptr, 1, QString::fromUtf8("1.连衣裙")));
    std::unique_ptr<IInfo> info(task->describe());
    ASSERT_TRUE(info);
    // Three characters of two bytes each in code page 936, with the row number "1." already gone.
    EXPECT_EQ(info->getName(), QByteArray("\xC1\xAC\xD2\xC2\xC8\xB9"));
    EXPECT_EQ(info->getNumberText(), QByteArray("0"));
    EXPECT_EQ(info->getNumber(), 0);
    EXPECT_EQ(info->getValue(), 0);
    EXPECT_FALSE(info->getFlag());
    EXPECT_EQ(info->getThreadId(), 0);
    EXPECT_FALSE(info->isThreadPaused());
    EXPECT_FALSE(info->isThreadMarked());
}

TEST(DownloadTask, RunsOnAWorkerThreadAndIsDeletedByIt)
{
    FakeItemProcessing view;
    // Written on the worker and read on the test thread, hence atomic. It starts at 0 so that a
    // nonzero value proves the handler ran.
    std::atomic<quint32> workerThread{0};
    EXPECT_CALL(view, processItem(3, _, QStringLiteral("bag"), _)).WillOnce(Invoke([&](auto...) {
        workerThread = vk::platform::currentThreadId();
    }));
    ThreadPool pool(5, 100);
    DownloadTask *task = makeDownloadTask(&view, 3, QStringLiteral("3.bag"));
    ASSERT_EQ(pool.addTask(task), 0);
    // The task may already be deleted here, so the test uses the pointer only as a key to look up
    // and does not dereference it.
    EXPECT_TRUE(pollUntil([task] { return !DefaultThreadContainer::instance().contains(task); }));
    EXPECT_NE(workerThread.load(), 0u);
    EXPECT_NE(workerThread.load(), vk::platform::currentThreadId());
}

TEST(DownloadTask, AWithdrawnTaskKeepsItsIndexAndCreationTimeWhenAddedAgain)
{
    FakeClock clock(5000);
    Journal journal;
    FakeItemProcessing view;
    ThreadPool pool(1, 100);
    ASSERT_EQ(pool.addTask(new ProbeTask(journal, 1, ProbeTask::Gate::Held)), 0);
    // The held probe must be running before the download task is added; otherwise the worker could
    // take the download task first and nothing would be left to withdraw.
    ASSERT_TRUE(journal.waitUntil([](const Journal &j) { return j.running == 1; }));

    clock.set(5001);
    DownloadTask *task = makeDownloadTask(&view, 9, QStringLiteral("9.hat"));
    ASSERT_EQ(pool.addTask(task), 0);
    QList<IMonitor *> paused;
    pool.withdrawQueued(paused);
    // Only the waiting task comes back; the probe that is already running is not withdrawn.
    ASSERT_EQ(paused.size(), 1);
    ASSERT_EQ(paused.front(), task);

    clock.set(5002);
    ASSERT_EQ(pool.addTask(new ProbeTask(journal, 2)), 0);
    // The withdrawn task goes in after probe 2 but must come out ahead of it: it still carries
    // creation time 5001, although the clock stood at 5002 when it was added again.
    ASSERT_EQ(pool.addTask(paused.front()), 0);
    QList<IMonitor *> queued;
    pool.withdrawQueued(queued);
    ASSERT_EQ(queued.size(), 2);
    EXPECT_EQ(queued.front(), task);
    EXPECT_EQ(task->itemIndex(), 9);
    EXPECT_EQ(task->creationTime(), 5001);

    EXPECT_CALL(view, processItem(9, _, QStringLiteral("hat"), _));
    // Withdrawing emptied the queue, so both tasks must be added again to be run and deleted.
    for (IMonitor *again : queued)
        ASSERT_EQ(pool.addTask(again), 0);
    journal.release(1);
    // The journal counts the two probes only; the download task is not a probe, so its end is
    // polled for separately.
    EXPECT_TRUE(journal.waitUntil([](const Journal &j) { return j.deletedCount() == 2; }));
    EXPECT_TRUE(pollUntil([task] { return !DefaultThreadContainer::instance().contains(task); }));
}

TEST(LoadImageTask, ShowsTheItemsEnablesTheButtonsTicksSelectAllThenLoadsThumbnails)
{
    FakeAlbumView view;
    {
        // Expectations made while this object lives must be met in the order written. Without it
        // gMock would accept the calls in any order.
        InSequence order;
        EXPECT_CALL(view, showPendingItems());
        EXPECT_CALL(view, enableButton(1010));
        EXPECT_CALL(view, enableButton(1005));
        EXPECT_CALL(view, tickCheckBox(1016));
        EXPECT_CALL(view, loadThumbnails());
    }
    LoadImageTask task(&view);
    task.run();
    EXPECT_TRUE(task.isAutoDelete());
}

TEST(UpdateImageTask, OnlyLoadsTheMissingThumbnails)
{
    FakeAlbumView view;
    // An explicit zero is needed because gMock only warns about a call to a method that has no
    // expectation, and the test would still pass.
    EXPECT_CALL(view, showPendingItems()).Times(0);
    EXPECT_CALL(view, enableButton(_)).Times(0);
    EXPECT_CALL(view, tickCheckBox(_)).Times(0);
    EXPECT_CALL(view, loadThumbnails());
    UpdateImageTask task(&view);
    task.run();
    EXPECT_TRUE(task.isAutoDelete());
}

TEST(PictureTasks, RunOnThePicturePoolAndAreDeleted)
{
    FakeAlbumView view;
    std::atomic<int> loads{0};
    EXPECT_CALL(view, showPendingItems());
    // Both calls come from the load task; the update task adds nothing but its own
    // loadThumbnails(), which makes two loads in total.
    EXPECT_CALL(view, enableButton(_)).Times(2);
    EXPECT_CALL(view, tickCheckBox(1016));
    EXPECT_CALL(view, loadThumbnails()).Times(2).WillRepeatedly(Invoke([&] { ++loads; }));
    ThreadPool picturePool(2, 10000);
    auto *load = new LoadImageTask(&view);
    auto *update = new UpdateImageTask(&view);
    ASSERT_EQ(picturePool.addTask(load), 0);
    ASSERT_EQ(picturePool.addTask(update), 0);
    auto gone = [](IRunnable *task) { return !DefaultThreadContainer::instance().contains(task); };
    EXPECT_TRUE(pollUntil([&] { return gone(load) && gone(update); }));
    EXPECT_EQ(loads.load(), 2);
}

TEST(PictureTasks, DescribeNamesTheRecordLoadingPicturesWhateverTheTask)
{
    FakeAlbumView view;
    LoadImageTask load(&view);
    // A null view is enough because the test calls describe() and never run().
    UpdateImageTask update(nullptr);
    // The casts give both list elements one type, which the loop needs to deduce its range.
    for (PictureTask *task : {static_cast<PictureTask *>(&load), static_cast<PictureTask *>(&update)}) {
        std::unique_ptr<IInfo> info(task->describe());
        ASSERT_TRUE(info);
        // Six characters at two bytes each in code page 936; the decoding below checks which
        // characters they are.
        EXPECT_EQ(info->getName().size(), 12);
        QString decoded;
        ASSERT_TRUE(vk::platform::multiByteToWide(936, info->getName(), &decoded));
        EXPECT_EQ(decoded, QString::fromUtf8("正在加载图片"));
        EXPECT_EQ(info->getNumberText(), QByteArray("0"));
        EXPECT_EQ(info->getValue(), 0);
        EXPECT_FALSE(info->getFlag());
        EXPECT_EQ(info->getThreadId(), 0);
        EXPECT_FALSE(info->isThreadPaused());
    }
}

} // namespace
