// The queue page: rows from progress reports, the table's cell requests, the buttons through a
// run, the row menu, layout and background.
#include "WorkerThreads.h"

#include "gleanshot/app/DownloadQueueView.h"
#include "support/RecordingStatusMonitor.h"
#include "veneerkit/skin/HeaderCtrl.h"
#include "veneerkit/skin/ListCtrlEx.h"
#include "veneerkit/skin/NormButton.h"
#include "veneerkit/skin/NormMenu.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Tests the queue page by sending it progress reports and run events and reading the result from
// its table and buttons. updateEntry finds or adds a row by item number, and the table fetches its
// cell texts from the view, which takes the owner's lock around its rows. showRunStarted and
// showRunFinished switch the buttons, the latter according to the pause and cancel flags of the
// owner, here a RecordingStatusMonitor. Calls made from a worker thread are followed by waitUntil,
// because the widgets change later on the interface thread.
class QueueViewTest : public ::testing::Test
{
protected:
    QueueViewTest()
    {
        view.setOwner(&monitor);
        view.InitDialog();
        view.resize(800, 500);
    }

    QString cell(int row, int column) { return view.table()->GetItemText(row, column); }
    QStringList column(int index)
    {
        QStringList texts;
        for (int row = 0; row < view.table()->GetItemCount(); ++row)
            texts << cell(row, index);
        return texts;
    }
    // "暂停", "继续", "取消", "清空列表" as 1/0.
    QString buttonStates()
    {
        QString states;
        // The order of the ids fixes the order of the digits: "1010" means that 1046 and 1007 are
        // enabled while 1012 and 1009 are not.
        for (int id : {1046, 1012, 1007, 1009})
            states += view.button(id)->isEnabled() ? u'1' : u'0';
        return states;
    }
    void press(int id)
    {
        // click() does nothing on a disabled button, so without this check a wrong state would
        // surface later as a missing request. A failed ASSERT leaves press alone; the calling test
        // goes on.
        ASSERT_TRUE(view.button(id)->isEnabled()) << id;
        view.button(id)->click();
    }

    // Must outlive the view that points to it, hence declared first.
    RecordingStatusMonitor monitor;
    CDownloadQueueView view;
};

TEST_F(QueueViewTest, ControlsAndColumnsOfTheTemplate)
{
    ASSERT_NE(view.table(), nullptr);
    EXPECT_EQ(view.findChild<CListCtrlEx *>(QStringLiteral("1019")), view.table());
    const std::pair<int, const char16_t *> buttons[] = {
        {1046, u"暂停"}, {1012, u"继续"}, {1007, u"取消"}, {1009, u"清空列表"}};
    for (const auto &[id, caption] : buttons) {
        ASSERT_NE(view.button(id), nullptr) << id;
        EXPECT_EQ(view.button(id)->text(), QString::fromUtf16(caption));
    }
    EXPECT_EQ(buttonStates(), QStringLiteral("0000"));

    CListCtrlEx *table = view.table();
    ASSERT_EQ(table->GetColumnCount(), 5);
    const int widths[] = {70, 200, 70, 70, 500};
    const int formats[] = {2048, 2048, 0, 0, 0};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(table->GetColumnWidth(c), widths[c]) << c;
        EXPECT_EQ(table->GetColumnFormat(c), formats[c]) << c;
    }
    QStringList headings;
    for (int c = 0; c < 5; ++c) {
        vk::HDITEM item;
        table->GetHeaderCtrl()->GetItem(c, &item);
        headings << item.text;
    }
    EXPECT_EQ(headings, (QStringList{"序号", "名称", "下载图片数", "总图片数", "描述"}));
    // Masked, so that further style bits may be set without failing the test.
    EXPECT_EQ(table->GetExtendedStyle() & 0x10021u, 0x10021u);
    EXPECT_EQ(table->GetData(), &view);
}

TEST_F(QueueViewTest, AReportShowsItsCountsInTheColumns)
{
    // The last three arguments are item number, images done and images in total. The message,
    // third in the call, is shown in the last column.
    view.updateEntry(77, QStringLiteral("3.连衣裙"), QStringLiteral("正在下载图片"), 3, 3, 12);
    ASSERT_EQ(view.table()->GetItemCount(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("3"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("3.连衣裙"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("3"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("12"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("正在下载图片"));
    EXPECT_EQ(cell(0, 5), QString());
}

TEST_F(QueueViewTest, TwoWorkersReportingOneItemUpdateOneRow)
{
    runOnWorkers(1, [&](int) { view.updateEntry(101, "5.外套", "开始获取宝贝数据", 5, 0, 0); });
    runOnWorkers(1, [&](int) { view.updateEntry(202, "5.外套", "下载完毕", 5, 8, 8); });
    ASSERT_EQ(view.entryCount(), 1);
    // The entry exists as soon as the worker has reported, but the table gets its row through the
    // event loop. Waiting for the "8" as well ensures that the second report has arrived, not just
    // the first.
    ASSERT_TRUE(waitUntil([&] { return view.table()->GetItemCount() == 1 && cell(0, 2) == "8"; }));
    EXPECT_EQ(cell(0, 2), QStringLiteral("8"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("下载完毕"));
}

TEST_F(QueueViewTest, RowsKeepTheOrderOfFirstReports)
{
    // Six reports name four different items. The second 2 and the second 7 update their rows in
    // place and do not move them to the end.
    for (int index : {7, 2, 5, 2, 7, 9})
        view.updateEntry(1, QStringLiteral("item %1").arg(index), "m", index, index, 10);
    EXPECT_EQ(column(0), (QStringList{"7", "2", "5", "9"}));
    EXPECT_EQ(column(1), (QStringList{"item 7", "item 2", "item 5", "item 9"}));
}

TEST_F(QueueViewTest, EveryRowChangeIsMadeAndReadUnderTheOwnersLock)
{
    monitor.clear();
    view.updateEntry(1, "a", "m", 1, 0, 1);
    (void)cell(0, 1);
    view.clearEntries();
    const QStringList ops = monitor.operations();
    // The report, the cell read and the clearing are three steps, so three locks is the least
    // there can be if each takes the lock. The exact number is left open; what must match is the
    // number of unlocks.
    EXPECT_GE(ops.count("lock"), 3);
    EXPECT_EQ(ops.count("lock"), ops.count("unlock"));
    EXPECT_EQ(monitor.lockDepth(), 0);
}

TEST_F(QueueViewTest, AfterClearingAReportMakesANewRow)
{
    view.updateEntry(1, "1.a", "m", 1, 1, 2);
    view.updateEntry(1, "2.b", "m", 2, 1, 2);
    // The clear button is enabled only at the end of a run, and press insists on an enabled
    // button.
    view.showRunFinished();
    press(1009);
    EXPECT_EQ(view.entryCount(), 0);
    EXPECT_EQ(view.table()->GetItemCount(), 0);
    view.updateEntry(1, "2.b", "again", 2, 2, 2);
    ASSERT_EQ(view.table()->GetItemCount(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("2"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("2"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("again"));
}

TEST_F(QueueViewTest, DisplayRequestsAnswerOnlyRowsThatExist)
{
    view.updateEntry(1, "1.a", "m", 1, 1, 2);
    struct Case {
        int row;
        quint32 mask;
        quint32 wantMask;
        quint32 wantStateMask;
        int wantImage;
        quint32 wantState;
        QString wantText;
    };
    // The view holds a single row, so 1 is the first index past the end and -1 lies before the
    // start. A text request gets the state flag and state mask added even for a missing row, but
    // then image -1, state 0 and no text. A request without the text flag comes back with its mask
    // unchanged.
    const Case cases[] = {
        {0, vk::LVIF_TEXT, vk::LVIF_TEXT | vk::LVIF_STATE, 0xF000, 0, 1, "1.a"},
        {1, vk::LVIF_TEXT, vk::LVIF_TEXT | vk::LVIF_STATE, 0xF000, -1, 0, QString()},
        {500, vk::LVIF_TEXT, vk::LVIF_TEXT | vk::LVIF_STATE, 0xF000, -1, 0, QString()},
        {-1, vk::LVIF_TEXT, vk::LVIF_TEXT | vk::LVIF_STATE, 0xF000, -1, 0, QString()},
        {0, vk::LVIF_IMAGE, vk::LVIF_IMAGE, 0, -1, 0, QString()},
    };
    for (const Case &c : cases) {
        vk::NMLVDISPINFO info;
        info.item.mask = c.mask;
        info.item.iItem = c.row;
        info.item.iSubItem = 1;
        view.getDispInfo(view.table(), &info);
        SCOPED_TRACE(c.row);
        EXPECT_EQ(info.item.mask, c.wantMask);
        EXPECT_EQ(info.item.stateMask, c.wantStateMask);
        EXPECT_EQ(info.item.iImage, c.wantImage);
        EXPECT_EQ(info.item.state, c.wantState);
        EXPECT_EQ(info.item.pszText, c.wantText);
    }
}

TEST_F(QueueViewTest, ButtonsThroughARunAPauseAContinueAndACancel)
{
    view.showRunStarted();   // showQueueCleared of the main window
    EXPECT_EQ(buttonStates(), QStringLiteral("1010"));

    press(1046);
    EXPECT_EQ(monitor.countOf("requestPause"), 1);
    // Asking for a pause does not switch the buttons yet; the run still has to stop, and
    // showRunFinished does the switching.
    EXPECT_EQ(buttonStates(), QStringLiteral("1010"));
    // the run ends paused (downloadFinished comes from the run thread)
    runOnWorkers(1, [&](int) { view.showRunFinished(); });
    EXPECT_TRUE(waitUntil([&] { return buttonStates() == QStringLiteral("0100"); })) << buttonStates().toStdString();

    monitor.clear();
    press(1012);
    EXPECT_EQ(monitor.operations(), QStringList{"resumeDownload"});
    EXPECT_EQ(buttonStates(), QStringLiteral("1010"));
    // Drops the pause request of the first part, so that the next end of run is decided by the
    // cancel alone.
    monitor.resetFlags();   // the continued run starts

    press(1007);
    EXPECT_EQ(monitor.countOf("requestCancel"), 1);
    EXPECT_EQ(monitor.isCancelRequested(), 1);
    runOnWorkers(1, [&](int) { view.showRunFinished(); });
    EXPECT_TRUE(waitUntil([&] { return buttonStates() == QStringLiteral("0001"); })) << buttonStates().toStdString();

    view.showRunStarted();   // a new run
    monitor.resetFlags();
    view.showRunFinished();  // ends normally
    EXPECT_EQ(buttonStates(), QStringLiteral("0001"));
}

TEST_F(QueueViewTest, EndOfRunStateFollowsPauseAndCancel)
{
    struct Case {
        bool cancel;
        bool pause;
        const char *states;
    };
    // Cancel outweighs pause: with both set the run cannot be continued, so the result is "0001"
    // and not "0100".
    for (const Case &c : {Case{false, false, "0001"}, Case{true, false, "0001"}, Case{false, true, "0100"},
                          Case{true, true, "0001"}}) {
        // Puts the buttons back to the running state, so that no case passes on what the one
        // before it left.
        view.showRunStarted();
        monitor.setFlag(RecordingStatusMonitor::Flag::Cancel, c.cancel);
        monitor.setFlag(RecordingStatusMonitor::Flag::Pause, c.pause);
        view.showRunFinished();
        EXPECT_EQ(buttonStates(), QString::fromLatin1(c.states)) << c.cancel << c.pause;
    }
}

// An owner whose continue finds no paused task: it ends the run at once, as the main window does.
class NothingToResumeMonitor : public RecordingStatusMonitor
{
public:
    // Not owned; must be set before resumeDownload runs, which uses it.
    CDownloadQueueView *view = nullptr;
    void resumeDownload() override
    {
        RecordingStatusMonitor::resumeDownload();
        // The flags go first: with the pause still set, showRunFinished would offer to continue
        // once more.
        resetFlags();
        view->showRunFinished();
    }
};

TEST(QueueViewPause, ContinueWithNothingWaitingEndsInTheEndOfRunState)
{
    NothingToResumeMonitor monitor;
    CDownloadQueueView view;
    monitor.view = &view;
    view.setOwner(&monitor);
    view.InitDialog();
    view.showRunStarted();
    monitor.requestPause();
    view.showRunFinished();
    ASSERT_TRUE(view.button(1012)->isEnabled());
    // The owner calls showRunFinished while this click is still being handled. The view must
    // therefore not switch to the running buttons after resumeDownload returns, or it would
    // overwrite the end-of-run state just set.
    view.button(1012)->click();
    EXPECT_EQ(monitor.countOf("resumeDownload"), 1);
    for (int id : {1046, 1012, 1007})
        EXPECT_FALSE(view.button(id)->isEnabled()) << id;
    EXPECT_TRUE(view.button(1009)->isEnabled());
}

TEST_F(QueueViewTest, RightClickOnARowRemembersItAndOffersRedownload)
{
    view.show();
    for (int index = 1; index <= 3; ++index)
        view.updateEntry(1, QStringLiteral("%1.x").arg(index), "m", index, 0, 1);
    QRect second;
    ASSERT_TRUE(view.table()->GetItemRect(1, &second));
    EXPECT_EQ(view.clickedRow(), -1);

    // The rectangle is already in viewport coordinates. The menu is inspected right after the
    // click returns, so it has to open without blocking.
    QTest::mouseClick(view.table()->viewport(), Qt::RightButton, {}, second.center());
    EXPECT_EQ(view.clickedRow(), 1);
    QMenu *menu = view.rowMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 1);
    QAction *redownload = menu->actions().first();
    EXPECT_EQ(redownload->text(), QStringLiteral("重新下载"));
    EXPECT_EQ(CNormMenu::ItemId(redownload), 32795u);
    // Closed here so that the visibility check at the end can tell whether the second right click
    // opened it again.
    menu->close();

    // the command does nothing but leave the row remembered
    monitor.clear();
    redownload->trigger();
    EXPECT_EQ(view.clickedRow(), 1);
    EXPECT_EQ(view.entryCount(), 3);
    EXPECT_TRUE(monitor.callsNamed("resumeDownload").empty());

    // below the last row: no row, nothing remembered, no menu
    QTest::mouseClick(view.table()->viewport(), Qt::RightButton, {},
                      QPoint(second.center().x(), view.table()->viewport()->height() - 3));
    EXPECT_EQ(view.clickedRow(), 1);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(QueueViewTest, TableFillsThePageLessItsMarginsButtonsStay)
{
    // a hidden page gets its size event when it is shown, as the tab page does
    view.show();
    const QRect pauseBefore = view.button(1046)->geometry();
    for (const QSize size : {QSize(800, 600), QSize(600, 400)}) {
        view.resize(size);
        // The margins are 10 at the left, right and bottom and 50 at the top: a page of 800 x 600
        // gives a table of 780 x 540 that ends at 790 and 590.
        EXPECT_EQ(view.table()->geometry(), QRect(10, 50, size.width() - 20, size.height() - 60));
        EXPECT_EQ(view.button(1046)->geometry(), pauseBefore);
    }
    EXPECT_LE(view.button(1046)->geometry().bottom(), 50);
}

TEST_F(QueueViewTest, BackgroundIsTheDialogGreyAroundTheControls)
{
    view.show();
    const QImage shot = view.grab().toImage();
    const QRgb grey = qRgb(240, 240, 240);
    const QRect pause = view.button(1046)->geometry();
    const QRect resume = view.button(1012)->geometry();
    // The points rely on the fixture's page size of 800 x 500. The table covers x 10 to 789 and y
    // 50 to 489, so x = 5 and y = 496 fall in the margins.
    const QPoint probes[] = {
        {(pause.right() + resume.left()) / 2, pause.center().y()},   // between two buttons
        {pause.center().x(), 48},                                     // between buttons and table
        {5, 300},                                                     // left margin
        {400, shot.height() - 4},                                     // bottom margin
    };
    for (const QPoint &probe : probes)
        EXPECT_EQ(shot.pixel(probe) & 0xFFFFFF, grey & 0xFFFFFF) << probe.x() << "," << probe.y();
    // the table is not erased in the page's grey
    const QRect table = view.table()->geometry();
    EXPECT_NE(shot.pixel(table.center()) & 0xFFFFFF, grey & 0xFFFFFF);
}

} // namespace
