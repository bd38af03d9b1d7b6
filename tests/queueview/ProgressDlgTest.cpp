// The progress dialog, driven directly: rows claimed by worker keys, the overall line, relayout,
// the buttons, and rows claimed from several threads at once.
#include "WorkerThreads.h"

#include "gleanshot/app/DownloadProgressDlg.h"
#include "support/RecordingStatusMonitor.h"
#include "veneerkit/skin/NormButton.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace {

// Drives a CDownloadProgressDlg through its public calls and reads the rows, the overall line and
// the buttons back from its widgets. Each test gets a freshly created dialog whose owner is a
// RecordingStatusMonitor, so a button press shows up as a recorded request. setThreadRow gives a
// worker key its row, while setOverall counts started items against the number given to setTotal.
// The last test calls both from several threads and then waits for the widgets to follow. Two
// helpers check which rows are shown and the layout that results.
class ProgressDlgTest : public ::testing::Test
{
protected:
    ProgressDlgTest() { dialog.createWindow(); }

    // Rows 0..9 shown (1) or hidden (0).
    QString shownRows()
    {
        // isHidden is asked rather than isVisible because most tests never show the dialog, and a
        // child of an unshown window counts as not visible whatever its own setting. A label and
        // its bar must agree.
        QString shown;
        for (int row = 0; row < 10; ++row) {
            EXPECT_EQ(dialog.rowLabel(row)->isHidden(), dialog.rowBar(row)->isHidden()) << row;
            shown += dialog.rowLabel(row)->isHidden() ? u'0' : u'1';
        }
        return shown;
    }
    void expectOverallLineInRow(int row)
    {
        EXPECT_EQ(dialog.overallLabel()->geometry(), dialog.rowLabel(row)->geometry()) << row;
        const QRect bar = dialog.rowBar(row)->geometry();
        EXPECT_EQ(dialog.overallBar()->geometry(), bar) << row;
        // QRect::bottom() is the last row of pixels inside the bar, so + 1 gives its lower edge.
        // The buttons start 20 below that edge and are 20 high, which leaves 50 of the 90 checked
        // below as space under them.
        for (CNormButton *button : {dialog.pauseButton(), dialog.cancelButton()}) {
            EXPECT_EQ(button->y(), bar.bottom() + 1 + 20) << row;
            EXPECT_EQ(button->height(), 20) << row;
        }
        EXPECT_EQ(dialog.height(), bar.bottom() + 1 + 90) << row;
    }

    // Declared before the dialog, which holds a pointer to it, so that it is constructed first and
    // destroyed last.
    RecordingStatusMonitor monitor;
    CDownloadProgressDlg dialog{&monitor};
};

TEST_F(ProgressDlgTest, CreatedHiddenWithTheControlsOfItsTemplate)
{
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("下载进度"));
    for (int row = 0; row < 10; ++row) {
        // Controls are found by their id as object name, labels on even numbers and bars on odd
        // ones: row 0 has 1026 and 1027, row 9 has 1044 and 1045.
        auto *label = dialog.findChild<QLabel *>(QString::number(1026 + 2 * row));
        auto *bar = dialog.findChild<QProgressBar *>(QString::number(1027 + 2 * row));
        ASSERT_EQ(label, dialog.rowLabel(row)) << row;
        ASSERT_EQ(bar, dialog.rowBar(row)) << row;
        EXPECT_EQ(label->text(), QStringLiteral("线程%1").arg(row + 1));
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 100);
        EXPECT_EQ(dialog.rowKey(row), 0u);
    }
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("1056")), dialog.overallLabel());
    EXPECT_EQ(dialog.findChild<QProgressBar *>(QStringLiteral("1057")), dialog.overallBar());
    EXPECT_EQ(dialog.findChild<CNormButton *>(QStringLiteral("1046"))->text(), QStringLiteral("暂停"));
    EXPECT_EQ(dialog.findChild<CNormButton *>(QStringLiteral("2"))->text(), QStringLiteral("取消"));
    // no row in use: all hidden, the overall line in the first row's place
    EXPECT_EQ(shownRows(), QStringLiteral("0000000000"));
    expectOverallLineInRow(0);
}

TEST_F(ProgressDlgTest, CreateCentresOnTheWorkAreaThenShifts)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // The size comes from a dialog on which createWindow was never called, because creation hides
    // the unused rows and so changes the height. The position has to be worked out from the height
    // before that.
    const QSize templateSize = CDownloadProgressDlg(&monitor).frameGeometry().size();
    CDownloadProgressDlg fresh(&monitor);
    fresh.createWindow();
    // centred at the template's size (relayout changes only the height afterwards), then shifted
    const QPoint centredAt = fresh.frameGeometry().topLeft() - QPoint(100, 200);
    EXPECT_NEAR(centredAt.x(), work.center().x() - templateSize.width() / 2, 1);
    EXPECT_NEAR(centredAt.y(), work.center().y() - templateSize.height() / 2, 1);
    EXPECT_FALSE(fresh.isVisible());
}

TEST_F(ProgressDlgTest, EachKeyClaimsTheFirstFreeRowAndKeepsIt)
{
    dialog.setThreadRow(4711, QStringLiteral("开始获取宝贝数据"), 0);
    dialog.setThreadRow(815, QStringLiteral("下载图片"), 40);
    // Key 4711 already holds row 0, so this third report rewrites that row instead of claiming row
    // 2.
    dialog.setThreadRow(4711, QStringLiteral("下载完毕"), 100);
    EXPECT_EQ(dialog.rowKey(0), 4711u);
    EXPECT_EQ(dialog.rowKey(1), 815u);
    EXPECT_EQ(dialog.rowLabel(0)->text(), QStringLiteral("线程 01: 下载完毕"));
    EXPECT_EQ(dialog.rowBar(0)->value(), 100);
    EXPECT_EQ(dialog.rowLabel(1)->text(), QStringLiteral("线程 02: 下载图片"));
    EXPECT_EQ(dialog.rowBar(1)->value(), 40);
    EXPECT_EQ(shownRows(), QStringLiteral("1100000000"));
    expectOverallLineInRow(2);

    // a percentage outside 0..100 is held at the ends
    dialog.setThreadRow(815, QStringLiteral("x"), 250);
    EXPECT_EQ(dialog.rowBar(1)->value(), 100);
    dialog.setThreadRow(815, QStringLiteral("x"), -5);
    EXPECT_EQ(dialog.rowBar(1)->value(), 0);

    dialog.resetRows();
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(dialog.rowKey(row), 0u);
    // After the reset no key holds a row, so a key not seen before starts again at row 0.
    dialog.setThreadRow(99, QStringLiteral("again"), 5);
    EXPECT_EQ(dialog.rowKey(0), 99u);
    EXPECT_EQ(dialog.rowLabel(0)->text(), QStringLiteral("线程 01: again"));
}

TEST_F(ProgressDlgTest, WithAllTenRowsTakenNothingMovesAndAnEleventhKeyIsIgnored)
{
    // Nine keys fill rows 0 to 8. The overall line then sits in row 9, the last place there is.
    for (quint32 key = 1; key <= 9; ++key)
        dialog.setThreadRow(key, QStringLiteral("w%1").arg(key), 10);
    expectOverallLineInRow(9);
    const QRect label = dialog.overallLabel()->geometry(), bar = dialog.overallBar()->geometry();
    const QRect pause = dialog.pauseButton()->geometry();
    const int height = dialog.height();

    // The tenth key takes row 9 itself. With no further place to move to, the overall line, the
    // buttons and the height must stay exactly as they were measured above.
    dialog.setThreadRow(10, QStringLiteral("线程十"), 10);
    EXPECT_EQ(shownRows(), QStringLiteral("1111111111"));
    EXPECT_EQ(dialog.rowLabel(9)->text(), QStringLiteral("线程 10: 线程十"));
    EXPECT_EQ(dialog.overallLabel()->geometry(), label);
    EXPECT_EQ(dialog.overallBar()->geometry(), bar);
    EXPECT_EQ(dialog.pauseButton()->geometry(), pause);
    EXPECT_EQ(dialog.height(), height);

    dialog.setThreadRow(11, QStringLiteral("eleventh"), 50);
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(dialog.rowKey(row), quint32(row + 1));
        EXPECT_FALSE(dialog.rowLabel(row)->text().contains(QStringLiteral("eleventh")));
    }
}

TEST_F(ProgressDlgTest, OverallLineCountsStartedItems)
{
    dialog.setTotal(3);
    EXPECT_EQ(dialog.overallBar()->maximum(), 3);
    dialog.setOverall(QStringLiteral("1.连衣裙"), 0);
    EXPECT_EQ(dialog.overallLabel()->text(), QStringLiteral("[1/3] 正在下载宝贝数据: 1.连衣裙"));
    EXPECT_EQ(dialog.overallBar()->value(), 1);

    // A negative second argument replaces the text without counting a start, so the count stays at
    // 1. The values 0 and 2 used elsewhere in this test each count one.
    dialog.setOverall(QStringLiteral("准备下载"), -1);
    EXPECT_EQ(dialog.overallLabel()->text(), QStringLiteral("准备下载"));
    EXPECT_EQ(dialog.itemCount(), 1);

    for (const char *name : {"2", "3", "4"})
        dialog.setOverall(QString::fromLatin1(name), 0);
    // the fourth start passes the total, which follows it
    EXPECT_EQ(dialog.overallLabel()->text(), QStringLiteral("[4/4] 正在下载宝贝数据: 4"));
    EXPECT_EQ(dialog.itemTotal(), 4);
    EXPECT_EQ(dialog.overallBar()->maximum(), 4);
    EXPECT_EQ(dialog.overallBar()->value(), 4);

    // Setting a total also restarts the count, so the next start reads 1/5 and not 5/5.
    dialog.setTotal(5);
    EXPECT_EQ(dialog.itemCount(), 0);
    dialog.setOverall(QStringLiteral("a"), 2);
    EXPECT_EQ(dialog.overallLabel()->text(), QStringLiteral("[1/5] 正在下载宝贝数据: a"));
}

TEST_F(ProgressDlgTest, OverallBarRangeStaysWithinSixteenBits)
{
    dialog.setTotal(70000);
    EXPECT_EQ(dialog.itemTotal(), 70000);
    // Only the bar's range is cut to 65535; the total and the text keep the full 70000.
    EXPECT_EQ(dialog.overallBar()->maximum(), 65535);
    dialog.setOverall(QStringLiteral("x"), 0);
    EXPECT_EQ(dialog.overallLabel()->text(), QStringLiteral("[1/70000] 正在下载宝贝数据: x"));
    EXPECT_EQ(dialog.overallBar()->value(), 1);
}

TEST_F(ProgressDlgTest, ButtonsAskTheOwnerToPauseAndToCancel)
{
    dialog.show();
    dialog.pauseButton()->click();
    EXPECT_EQ(monitor.operations(), QStringList{"requestPause"});
    dialog.cancelButton()->click();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // One request comes from the button and one from Escape, which must not close the dialog as it
    // would in a plain QDialog.
    EXPECT_EQ(monitor.countOf("requestCancel"), 2);
    EXPECT_TRUE(dialog.isVisible());   // cancelling the run does not close the window
    // OK, the command by which an attached window is closed, does close it
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ProgressDlgTest, WorkersClaimDistinctRowsConcurrently)
{
    constexpr int kWorkers = 5;
    runOnWorkers(kWorkers, [&](int worker) {
        for (int step = 0; step <= 100; ++step) {
            dialog.setThreadRow(quint32(1000 + worker), QStringLiteral("w%1").arg(worker), step);
            // Steps 0, 10, ... 100 pass 0 and count a start, 11 for each worker, so five workers
            // make 55. The other steps pass -1 and change the text alone.
            dialog.setOverall(QStringLiteral("w%1").arg(worker), step % 10 == 0 ? 0 : -1);
        }
    });
    // Which worker gets which row depends on scheduling, so the keys are compared as a set. Five
    // different keys in five rows also prove that no worker claimed two.
    std::set<quint32> keys;
    for (int row = 0; row < kWorkers; ++row)
        keys.insert(dialog.rowKey(row));
    ASSERT_TRUE(waitUntil([&] { return shownRows() == QStringLiteral("1111100000"); }));
    for (int row = 0; row < kWorkers; ++row)
        EXPECT_EQ(dialog.rowBar(row)->value(), 100) << row;
    EXPECT_EQ(keys, (std::set<quint32>{1000, 1001, 1002, 1003, 1004}));
    EXPECT_EQ(dialog.rowKey(kWorkers), 0u);
    EXPECT_EQ(dialog.itemCount(), kWorkers * 11);
    expectOverallLineInRow(kWorkers);
}

} // namespace
