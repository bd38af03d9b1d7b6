// The download page: what its initialisation sets up from the settings, the crawl from the page,
// runs started and continued from its buttons against the generated shop, the run folder that
// cannot be made, and the layout.
#include "ViewFixture.h"

#include "dialogs/ModalScript.h"
#include "gleanshot/tasks/DownloadTask.h"
#include "support/LoopbackHttpServer.h"
#include "veneerkit/platform/UiThread.h"

#include <QButtonGroup>
#include <QFile>
#include <QImage>

using namespace downloadview_test;

namespace {

// Adds `count` download tasks that hold at the gate and answers how many workers run at once.
int workersRunningAtOnce(ThreadPool &pool, RecordingProcessing &processing, int count)
{
    // Every task is held, so a worker that takes one stays on it and the number started is the
    // number of workers. This works only when `count` is larger than the expected answer: 6 tasks
    // on 3 workers give 3, but 2 tasks would give 2.
    std::set<int> held;
    for (int position = 1; position <= count; ++position)
        held.insert(position);
    processing.holdPositions(held);
    for (int position = 1; position <= count; ++position) {
        auto *task = new DownloadTask;
        task->setItemIndex(position);
        task->setView(&processing);
        pool.addTask(task);
    }
    // The condition is never true, so this always waits the full 150 ms, time for each worker to
    // take a task.
    waitUntil([&] { return false; }, 150);
    // Read before the gate opens; afterwards the remaining tasks start as well and the number
    // would climb to `count`.
    const int running = processing.started();
    processing.open();
    // The tasks point to the caller's `processing`, which is usually a local, so none may still be
    // running when this returns.
    waitUntil([&] { return pool.isIdle(); });
    return running;
}

TEST_F(DownloadViewTest, InitialisationAppliesTheSettingsAndBuildsTheList)
{
    // Settings have to be in the store before openView, because the page takes them over while it
    // initialises.
    store.settings().threadCount = 3;
    store.settings().displayMode = 1;
    setText(store.settings().addressHistory[0], 500, QStringLiteral("http://newest.example/"));
    // Slot 1 between the two addresses is left unset. The box must skip it and show two entries,
    // newest first, with no blank line between them.
    setText(store.settings().addressHistory[2], 500, QStringLiteral("http://older.example/"));
    openView();

    CImageTreeCtrl *list = view->itemList();
    ASSERT_EQ(list->GetColumnCount(), 3);
    const char16_t *headings[] = {u"名称", u"主图地址", u"宝贝详细信息地址"};
    const int widths[] = {350, 350, 300};
    const int formats[] = {0x800, 0, 0};
    for (int column = 0; column < 3; ++column) {
        vk::HDITEM heading;
        ASSERT_TRUE(list->GetHeaderCtrl()->GetItem(column, &heading));
        EXPECT_EQ(heading.text, QString::fromUtf16(headings[column]));
        EXPECT_EQ(list->GetColumnWidth(column), widths[column]);
        EXPECT_EQ(list->GetColumnFormat(column), formats[column]);
    }
    // Compared with the whole mask, since a plain test for non-zero would pass with only one of
    // the two bits set. Other style bits are ignored.
    EXPECT_EQ(list->GetExtendedStyle() & 0x10004u, 0x10004u);
    EXPECT_TRUE(list->IsReportView()) << "list display from the settings";
    EXPECT_EQ(list->displayMode(), 1);
    EXPECT_EQ(buttons(), (ButtonStates{true, true, false}));
    EXPECT_EQ(view->addressBox()->count(), 2);
    EXPECT_EQ(view->addressBox()->itemText(0), QStringLiteral("http://newest.example/"));
    EXPECT_EQ(view->addressBox()->itemText(1), QStringLiteral("http://older.example/"));
    // The edit line starts with the fixed shop address, not with the newest entry of the history.
    EXPECT_EQ(view->addressBox()->currentText(), QStringLiteral("http://shop.taobao.com/"));
    EXPECT_EQ(view->crawlMode(), 0);
    EXPECT_TRUE(view->shopHost().isEmpty());

    RecordingProcessing processing;
    EXPECT_EQ(workersRunningAtOnce(view->downloadPool(), processing, 6), 3);
    // A second recorder, so its count starts at zero. The picture pool has two workers although
    // the settings ask for three: the thread count applies to downloads only.
    RecordingProcessing pictures;
    EXPECT_EQ(workersRunningAtOnce(view->picturePool(), pictures, 4), 2);
}

TEST_F(DownloadViewTest, ThumbnailDisplayFromTheSettingsDropsTheReportStyle)
{
    store.settings().displayMode = 0;
    openView();
    EXPECT_FALSE(view->itemList()->IsReportView());
    EXPECT_EQ(view->itemList()->displayMode(), 0);
}

// Adds the parameter through WithParamInterface, because DownloadViewTest already derives from
// testing::Test and TestWithParam would bring in that base a second time.
class WorkerCountTest : public DownloadViewTest, public testing::WithParamInterface<std::pair<int, int>>
{
};

TEST_P(WorkerCountTest, AStoredWorkerCountIsAppliedWithinOneToTen)
{
    const auto [stored, applied] = GetParam();
    store.settings().threadCount = stored;
    openView();
    RecordingProcessing processing;
    // Twelve tasks are more than the upper limit of ten, so a stored 11 that was not cut down
    // would show up as 11 running workers.
    EXPECT_EQ(workersRunningAtOnce(view->downloadPool(), processing, 12), applied);
    EXPECT_EQ(store.settings().threadCount, stored) << "the stored value is left alone";
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkerCountTest,
                         testing::Values(std::pair{-1, 1}, std::pair{0, 1}, std::pair{1, 1},
                                         std::pair{10, 10}, std::pair{11, 10}));

TEST_F(DownloadViewTest, TheListFillsTheClientAreaBelowTheAddressRow)
{
    openView();
    view->resize(800, 600);
    // Lets 20 ms pass after the resize before the layout is read.
    waitUntil([] { return false; }, 20);
    EXPECT_EQ(view->ClientArea()->size(), QSize(800, 600));
    // A margin of 10 on three sides: 10 + 780 leaves 10 on the right of 800, and 70 + 520 leaves
    // 10 below at 600. The address row has the top 70 pixels.
    EXPECT_EQ(view->itemList()->geometry(), QRect(10, 70, 780, 520));
    for (QWidget *control : view->Controls().all())
        EXPECT_LE(control->geometry().bottom(), 70) << control->objectName().toStdString() << " overlaps the list";
    // Both sampled points lie in those margins, x 4 left of the list and y 595 below its last row
    // at 589, so they must show the page's grey.
    const QImage page = view->grab().toImage();
    EXPECT_EQ(QColor(page.pixel(4, 300)), QColor(240, 240, 240)) << "the band left of the list";
    EXPECT_EQ(QColor(page.pixel(400, 595)), QColor(240, 240, 240)) << "the band below the list";
}

TEST_F(DownloadViewTest, StartBeforeAnyCrawlAndEscapeDoNothing)
{
    openView();
    click(CDownloadView::IDC_START_DOWNLOAD);
    // Escape closes a QDialog by default, and an embedded page must not vanish that way. sendEvent
    // delivers the key before it returns, so the checks below already see its effect.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &escape);
    EXPECT_TRUE(monitor.calls().empty());
    EXPECT_EQ(buttons(), (ButtonStates{true, true, false}));
    EXPECT_TRUE(view->isVisible());
}

// The crawl can be started by Enter in the address box or by the fetch button; both cases go
// through the same checks.
struct CrawlCase {
    const char *name;
    bool withEnter;
};

class CrawlFromThePageTest : public DownloadViewTest, public testing::WithParamInterface<CrawlCase>
{
};

TEST_P(CrawlFromThePageTest, ButtonsAreOffDuringTheCrawlAndTheRowsComeTickedAfterIt)
{
    openView();
    GS_START_SHOP_OR_SKIP(gstest::ShopSiteOptions{});
    std::vector<ButtonStates> duringCrawl;
    // Used as a hook on each status call. It records the button states at that moment, which the
    // test could not observe from outside while the crawl is going on.
    monitor.raiseWhen(RecordingStatusMonitor::Flag::Pause, [&](const StatusCall &call) {
        // The crawl's own reports (the thumbnail loader reports from its worker afterwards).
        if (call.operation == QStringLiteral("setStatusText") && vk::platform::isUiThread() && view->isCrawlActive())
            duringCrawl.push_back(buttons());
        // Never asks for the flag, so the hook watches without pausing anything.
        return false;
    });
    typeAddress(site->shopAddress());
    if (GetParam().withEnter)
        pressEnter();
    else
        click(CDownloadView::IDC_FETCH_ITEMS);
    ASSERT_TRUE(waitForRows(static_cast<int>(site->shopItems().size())));

    // With nothing recorded the loop below would pass without checking a single state.
    ASSERT_FALSE(duringCrawl.empty());
    for (const ButtonStates &states : duringCrawl)
        EXPECT_EQ(states, (ButtonStates{false, false, false}));
    EXPECT_EQ(buttons(), (ButtonStates{true, true, false}));
    EXPECT_TRUE(view->selectAllBox()->isChecked());
    EXPECT_EQ(view->shopHost(), site->shopHost());
    const QList<gstest::SiteItem> items = site->shopItems();
    for (int row = 0; row < items.size(); ++row) {
        EXPECT_TRUE(view->itemList()->GetCheck(row));
        // The first column numbers the rows from 1 and puts a dot before the name; row 0 with the
        // name "x" reads "1.x".
        EXPECT_EQ(view->itemList()->GetItemText(row, 0), QStringLiteral("%1.%2").arg(row + 1).arg(items[row].name));
        EXPECT_EQ(view->itemList()->GetItemText(row, 2), items[row].itemAddress);
    }
    // One match means the first search page was fetched once, so the action started a single
    // crawl. The space at the end of the pattern closes the address, so that v=10 would not count
    // as v=1.
    EXPECT_EQ(server->loggedRequests().filter(QStringLiteral("/search.htm?search=y&v=1 ")).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CrawlFromThePageTest,
                         testing::Values(CrawlCase{"button", false}, CrawlCase{"enter", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DownloadViewTest, ASecondEnterDuringACrawlIsIgnored)
{
    openView();
    gstest::LoopbackHttpServer shop;
    GS_SKIP_WITHOUT_SERVER(shop);
    // The answer takes 400 ms and the second Enter comes after 100 ms, well inside the fetch. A
    // page without items then ends the crawl with an empty list.
    shop.setDefault(gstest::Answer::ok("<html>no items</html>").delayed(400));
    bool crawlingAtSecondEnter = false;
    // The view is the timer's context object, so the callback is dropped if the view goes away
    // first.
    QTimer::singleShot(100, view.get(), [&] {
        crawlingAtSecondEnter = view->isCrawlActive();
        pressEnter();
    });
    typeAddress(shop.url(QStringLiteral("/item.htm?id=1")), 2);
    pressEnter();
    ASSERT_TRUE(waitForRows(0));
    EXPECT_TRUE(crawlingAtSecondEnter) << "the events flowed while the page was fetched";
    // A second crawl would have asked the server again and written its opening line a second time.
    EXPECT_EQ(shop.requests().size(), 1u);
    EXPECT_EQ(texts("setStatusText").count(QStringLiteral("开始读取网页信息")), 1);
}

TEST_F(DownloadViewTest, TickedRowsTwoFiveAndNineAreDownloadedIntoTheirAlbums)
{
    openView();
    GS_START_SHOP_OR_SKIP((gstest::ShopSiteOptions{.searchPages = 2, .itemsPerPage = 5}));
    ASSERT_TRUE(crawlShop());
    ASSERT_EQ(view->itemList()->GetItemCount(), 10);
    view->selectAllBox()->click(); // off: every row unticked
    // Rows count from 0 and positions from 1, so rows 1, 4 and 8 are the positions 2, 5 and 9
    // checked below.
    for (int row : {1, 4, 8})
        view->itemList()->SetCheck(row, true);
    std::vector<ButtonStates> duringRun;
    // Again only a hook: it notes the buttons when the run reports its start and never raises the
    // flag.
    monitor.raiseWhen(RecordingStatusMonitor::Flag::Closing, [&](const StatusCall &call) {
        if (call.operation == QStringLiteral("downloadStarted"))
            duringRun.push_back(buttons());
        return false;
    });
    click(CDownloadView::IDC_START_DOWNLOAD);
    ASSERT_TRUE(waitForRunEnds(1));

    // The comparison with a one-element list also proves that the start was reported exactly once.
    EXPECT_EQ(duringRun, std::vector<ButtonStates>{(ButtonStates{false, false, false})});
    // The totals are taken from the list at the start: ten rows, three of them ticked.
    EXPECT_EQ(view->totalAlbums(), 10);
    EXPECT_EQ(view->selectedAlbums(), 3);
    const QStringList lines = texts("setOverallText");
    ASSERT_EQ(lines.size(), 10);
    for (int position = 1; position <= 10; ++position) {
        const bool ticked = position == 2 || position == 5 || position == 9;
        EXPECT_EQ(lines[position - 1], QStringLiteral("%1:%2 %3")
                                           .arg(ticked ? QStringLiteral("添加下载任务") : QStringLiteral("忽略下载任务"))
                                           .arg(position)
                                           .arg(site->shopItems().at(position - 1).name));
    }
    QStringList albums = QDir(runFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Both lists are sorted the same way, because the order of directory entries need not follow
    // the positions.
    albums.sort();
    QStringList expected{albumOf(2), albumOf(5), albumOf(9)};
    expected.sort();
    EXPECT_EQ(albums, expected);
    // Each album must hold as many files as its item has pictures, so a missing or surplus file is
    // noticed.
    for (int position : {2, 5, 9})
        EXPECT_EQ(QDir(runFolder() + QLatin1Char('/') + albumOf(position)).entryList(QDir::Files).size(),
                  site->shopItems().at(position - 1).pictures.size());
    EXPECT_EQ(texts("setStatusText").last(), QStringLiteral("下载完毕"));
    EXPECT_EQ(opener.opened(), QStringList{runFolder()});
    EXPECT_EQ(buttons(), (ButtonStates{true, true, false}));
}

TEST_F(DownloadViewTest, ARunWithNoRowTickedEndsAtOnceAndOpensTheRunFolder)
{
    openView();
    GS_START_SHOP_OR_SKIP(gstest::ShopSiteOptions{});
    ASSERT_TRUE(crawlShop());
    // A crawl ticks every row and the box itself, so one click clears them all.
    view->selectAllBox()->click();
    click(CDownloadView::IDC_START_DOWNLOAD);
    ASSERT_TRUE(waitForRunEnds(1));
    EXPECT_EQ(texts("setStatusText").last(), QStringLiteral("下载完毕"));
    EXPECT_EQ(view->selectedAlbums(), 0);
    EXPECT_TRUE(QDir(runFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    // The folder is opened at the end even though nothing was downloaded into it.
    EXPECT_EQ(opener.opened(), QStringList{runFolder()});
    EXPECT_EQ(buttons(), (ButtonStates{true, true, false}));
}

TEST_F(DownloadViewTest, APausedRunContinuesIntoItsFolderAfterACrawlOfAnotherShop)
{
    // One worker takes the items strictly in order, which leaves a tail of the six rows for the
    // pause and makes the order of the continued run predictable.
    store.settings().threadCount = 1;
    openView();
    GS_START_SHOP_OR_SKIP((gstest::ShopSiteOptions{.searchPages = 1, .itemsPerPage = 6}));
    ASSERT_TRUE(crawlShop());
    // Kept now, because the second crawl changes the page's shop host while the continued run must
    // still use this folder.
    const QString firstRunFolder = runFolder();
    monitor.pauseAfter(QStringLiteral("showQueueCleared"), 1);
    click(CDownloadView::IDC_START_DOWNLOAD);
    ASSERT_TRUE(waitForRunEnds(1));
    EXPECT_EQ(texts("setStatusText").last(), QStringLiteral("下载暂停"));
    EXPECT_EQ(buttons(), (ButtonStates{true, true, true}));
    // How many tasks are left depends on how far the worker got before the pause, so the number is
    // read here and the later expectations are worked out from it. At least one is needed, or
    // there would be nothing to continue.
    const int paused = view->pausedTaskCount();
    ASSERT_GE(paused, 1) << monitor.operations().join(QLatin1Char(' ')).toStdString();
    // The item running at the pause still finishes. Waiting for it keeps its progress reports
    // ahead of the mark taken below.
    ASSERT_TRUE(waitUntil([this] { return view->downloadPool().isIdle(); }));

    gstest::LoopbackHttpServer otherShop;
    GS_SKIP_WITHOUT_SERVER(otherShop);
    // Nothing but 404 answers: the crawl lists no rows yet still moves the page to the other host,
    // which is all this test needs from it.
    otherShop.setDefault(gstest::Answer::status(404, {{"Content-Type", "text/html"}}, "none"));
    typeAddress(otherShop.url(QStringLiteral("/")));
    click(CDownloadView::IDC_FETCH_ITEMS);
    ASSERT_TRUE(waitForRows(0));
    ASSERT_EQ(view->shopHost(), otherShop.host());
    EXPECT_TRUE(view->button(CDownloadView::IDC_CONTINUE)->isEnabled());

    // Calls from here on belong to the continued run; the earlier ones are left out by this index
    // instead of being cleared.
    const std::size_t mark = monitor.calls().size();
    click(CDownloadView::IDC_CONTINUE);
    ASSERT_TRUE(waitForRunEnds(2));
    const std::vector<StatusCall> all = monitor.calls();
    const std::vector<StatusCall> continued(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end());
    QList<int> order;
    QStringList statuses;
    QList<int> totals;
    for (const StatusCall &call : continued) {
        // An item reports progress many times, so repeats in a row are folded into one entry. With
        // a single worker the items do not interleave, and an item coming back later would appear
        // twice and fail the comparison.
        if (call.operation == QStringLiteral("reportProgress") && (order.isEmpty() || order.last() != call.itemIndex()))
            order << call.itemIndex();
        if (call.operation == QStringLiteral("setStatusText"))
            statuses << call.text(0);
        if (call.operation == QStringLiteral("setItemTotal"))
            totals << call.number(0);
    }
    EXPECT_EQ(statuses.last(), QStringLiteral("下载完毕"));
    EXPECT_EQ(totals, QList<int>{paused});
    QList<int> expectedOrder;
    // The paused tasks are the last ones of the six: with 4 left the run must go through 3, 4, 5
    // and 6.
    for (int position = 7 - paused; position <= 6; ++position)
        expectedOrder << position;
    EXPECT_EQ(order, expectedOrder) << "handed back in their old order";
    QStringList albums = QDir(firstRunFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(albums.size(), 6) << "every album in the first run's folder";
    // Had the run followed the page's current shop, its pictures would have landed under the other
    // host.
    EXPECT_FALSE(QDir(downloadDir() + QLatin1Char('/') + otherShop.host()).exists());
    // Opened twice, once when the run paused and once when its continuation ended.
    EXPECT_EQ(opener.opened(), (QStringList{firstRunFolder, firstRunFolder}));
    EXPECT_EQ(buttons(), (ButtonStates{true, true, false}));
    EXPECT_EQ(view->pausedTaskCount(), 0);
}

TEST_F(DownloadViewTest, ARunFolderThatCannotBeMadeIsReportedAndTheButtonsComeBack)
{
    // A plain file stands where a parent directory is needed, so the folder below it cannot be
    // made, even by a user whom file permissions would not stop.
    QFile blocker(workPath() + QStringLiteral("/a-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unusable = blocker.fileName() + QStringLiteral("/pics");
    setText(store.settings().downloadDir, sizeof store.settings().downloadDir, unusable);
    openView();
    gstest::LoopbackHttpServer shop;
    GS_SKIP_WITHOUT_SERVER(shop);
    // The crawl only has to give the page a shop host, which becomes the last part of the run
    // folder; no rows are needed to reach the failure.
    shop.setDefault(gstest::Answer::status(404, {{"Content-Type", "text/html"}}, "none"));
    typeAddress(shop.url(QStringLiteral("/")));
    click(CDownloadView::IDC_FETCH_ITEMS);
    ASSERT_TRUE(waitForRows(0));
    monitor.clear();

    // The message box is modal and would block the click until someone closed it, so the script
    // presses its OK while the click is still waiting.
    ModalScript script;
    script.acknowledgeMessage();
    script.run([&] {
        click(CDownloadView::IDC_START_DOWNLOAD);
        return 0;
    });
    // The text names the full run folder, the download directory followed by the shop host, not
    // just the directory from the settings.
    EXPECT_EQ(script.messages(), QStringList{QStringLiteral("目录%1/%2不存在或不可写").arg(unusable, shop.host())});
    EXPECT_EQ(script.captions(), QStringList{QStringLiteral("Glimmerdrop")});
    EXPECT_EQ(buttons(), (ButtonStates{true, true, false}));
    // The failure comes before any start is reported, so no run is left active and the buttons are
    // usable again.
    EXPECT_EQ(monitor.countOf(QStringLiteral("downloadStarted")), 0);
    EXPECT_FALSE(view->isRunActive());
}

} // namespace
