// Five workers report at full speed while the interface thread paints the table.
#include "WorkerThreads.h"

#include "gleanshot/app/DownloadQueueView.h"
#include "support/RecordingStatusMonitor.h"
#include "veneerkit/skin/ListCtrlEx.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWorkers = 5;
constexpr int kReportsPerWorker = 10000;
constexpr int kItemsPerWorker = 20;

TEST(QueueStress, FiveWorkersReportWhileTheTablePaints)
{
    RecordingStatusMonitor monitor;
    CDownloadQueueView view;
    view.setOwner(&monitor);
    view.InitDialog();
    view.resize(640, 360);
    view.show();

    // Worker w owns items w*20+1 .. w*20+20 and also reports the item 1000 that all share.
    const auto body = [&](int worker) {
        const quint32 id = quint32(worker + 1);
        for (int report = 0; report < kReportsPerWorker; ++report) {
            const int item = worker * kItemsPerWorker + report % kItemsPerWorker + 1;
            view.updateEntry(id, QStringLiteral("item %1").arg(item), QStringLiteral("report %1").arg(report),
                             item, report, kReportsPerWorker);
            if (report % 100 == 0)
                view.updateEntry(id, QStringLiteral("shared"), QStringLiteral("w%1").arg(worker), 1000, report,
                                 kReportsPerWorker);
            if (report % 2000 == 0)
                monitor.clear();   // keeps the recording small
        }
    };
    int paints = 0;
    runOnWorkers(kWorkers, body, [&] {
        view.table()->viewport()->repaint();
        ++paints;
    });
    QCoreApplication::processEvents();
    EXPECT_GT(paints, 0);

    const int rows = kWorkers * kItemsPerWorker + 1;
    ASSERT_EQ(view.entryCount(), rows);
    ASSERT_TRUE(waitUntil([&] { return view.table()->GetItemCount() == rows; }));
    // each worker's own items hold their last report: report % 20 == item position, so 9980 + k
    int checked = 0;
    for (int row = 0; row < rows; ++row) {
        const int item = view.table()->GetItemText(row, 0).toInt();
        if (item == 1000) {
            EXPECT_EQ(view.table()->GetItemText(row, 2), QStringLiteral("9900"));
            continue;
        }
        const int k = (item - 1) % kItemsPerWorker;
        EXPECT_EQ(view.table()->GetItemText(row, 2), QString::number(9980 + k)) << item;
        EXPECT_EQ(view.table()->GetItemText(row, 3), QStringLiteral("10000"));
        EXPECT_EQ(view.table()->GetItemText(row, 1), QStringLiteral("item %1").arg(item));
        ++checked;
    }
    EXPECT_EQ(checked, rows - 1);
    EXPECT_EQ(monitor.lockDepth(), 0);
    // a last paint of the final rows
    view.table()->viewport()->repaint();
}

} // namespace
