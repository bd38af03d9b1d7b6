// Five workers report 10,000 times each through the main window while the queue page paints.
#include "WindowFixture.h"

#include "veneerkit/skin/ListCtrlEx.h"

#include <thread>
#include <vector>

namespace {

using ReportStress = WindowFixture;

// Five threads call reportProgress on one window while the main thread repaints the queue table
// and lets events flow; then the rows are compared with the last report each should hold. Each
// worker has item numbers of its own, so the final content of a row depends on a single thread.
TEST_F(ReportStress, FiveWorkersTenThousandReportsEachWhileTheQueuePaints)
{
    constexpr int kWorkers = 5;
    constexpr int kReports = 10000;
    constexpr int kItemsPerWorker = 4;
    window->show();
    window->resize(1000, 700);
    window->showQueueCleared();
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int n = 1; n <= kReports; ++n) {
                // Worker 2 cycles through items 9 to 12. Its last report, n = 10000, has 10000 % 4
                // = 0 and goes to item 9, the one row of that worker that ends at 10000.
                const int item = w * kItemsPerWorker + n % kItemsPerWorker + 1;
                window->reportProgress(quint32(200 + w), QStringLiteral("宝贝%1").arg(item),
                                       QStringLiteral("正在下载第%1张").arg(n), item, n, kReports);
            }
            ++finished;
        });
    const bool done = waitUntil([&] {
        window->queueView().table()->repaint();
        return finished.load() == kWorkers;
    }, 120000);
    // Joined before the assertion: leaving the test with joinable threads would terminate the
    // process.
    for (std::thread &worker : workers)
        worker.join();
    ASSERT_TRUE(done);

    CListCtrlEx *table = window->queueView().table();
    ASSERT_TRUE(waitUntil([&] { return table->GetItemCount() == kWorkers * kItemsPerWorker; }));
    int finishedRows = 0;
    for (int row = 0; row < table->GetItemCount(); ++row) {
        EXPECT_EQ(table->GetItemText(row, 3), QStringLiteral("10000")) << row;
        finishedRows += table->GetItemText(row, 2) == QStringLiteral("10000") ? 1 : 0;
    }
    EXPECT_EQ(finishedRows, kWorkers) << "the last report of each worker is in its row";
    EXPECT_TRUE(waitUntil([&] { return window->statusBar().text().startsWith(QStringLiteral("正在下载第10000张【")); }));
}

} // namespace
