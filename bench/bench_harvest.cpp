// The program's own harvest of a generated shop (200 items x 10 pictures, every answer sent 30 ms
// after its request by the benchmark's loopback servers): the program's main window offscreen with
// both of its real pages (the browser on a blank page, the download page with its own pools), the
// window as the status monitor; "获取宝贝" on the download tab, then "开始下载" on every row, the
// queue page brought to the front and painting its rows as they change. Measured against
// its own floor (the crawl's pages one after the other, then every request of the run at latency
// plus transfer time, shared by the workers) and against aria2c -j5 fetching from the same servers
// in the same run: the pictures only, then every address the harvest fetched. Also the longest
// stall of the interface thread, and (in a process of its own, the shop served by nginx) the peak
// resident memory of a harvest of 1,000 items.
//
//     bench_harvest                   the whole comparison
//     bench_harvest --memory N        only the memory run of N items (prints one line)
#include "ShopRace.h"

#include "gleanshot/app/DownloadQueueView.h"
#include "gleanshot/app/DownloadView.h"
#include "gleanshot/app/ImageTreeCtrl.h"
#include "gleanshot/app/browser/BrowserEngine.h"
#include "gleanshot/app/shell/ImageDownloadDlg.h"
#include "gleanshot/app/shell/ProgramPages.h"
#include "gleanshot/core/AppSettings.h"
#include "gleanshot/core/SettingsStore.h"
#include "support/IsolatedHome.h"
#include "support/NginxServer.h"

#include "veneerkit/skin/NormButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using namespace gsbench;

constexpr int kLatencyMs = 30;
constexpr int kWorkers = 5; // the download pool's default
constexpr int kItemsPerPage = 10;
constexpr int kTimedItems = 200;
constexpr int kMemoryItems = 1000;
constexpr int kDetailPictures = 4; // + 1 main + 5 description = 10 pictures an item
constexpr int kDescriptionPictures = 5;
constexpr int kPictureBytes = 24 * 1024;
constexpr double kTargetFloorRatio = 1.05;
constexpr double kTargetPicturesRatio = 1.0;
constexpr double kTargetSameAddressesRatio = 0.8;
constexpr double kTargetStallMs = 50;
constexpr double kTargetMegabytes = 150;

// The longest time between two ticks of a 2 ms timer on the interface thread, and the paint
// events of the queue page.
class InterfaceWatch : public QObject
{
public:
    explicit InterfaceWatch(QWidget &queue) : m_queue(queue)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        qApp->installEventFilter(this);
    }
    void restart()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double longestStallMs() const { return m_longest / 1e6; }
    int queuePaints() const { return m_paints; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget == &m_queue || m_queue.isAncestorOf(widget))
                ++m_paints;
        }
        return false;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QWidget &m_queue;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_paints = 0;
};

// Runs the interface thread's event loop until `done` holds (checked every 5 ms) or the time is up.
bool serveEventsUntil(const std::function<bool()> &done, int timeoutMs)
{
    QEventLoop loop;
    QTimer check;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    check.start(5);
    if (!done())
        loop.exec();
    return done();
}

struct HarvestFigures {
    bool ended = false;
    int rows = 0;
    double crawlSeconds = 0;  // "获取宝贝" until the rows are there and "开始下载" is usable
    double crawlBlockMs = 0;  // how long the button's handler held the interface thread
    double runSeconds = 0;    // "开始下载" until the run's end
    double runStallMs = 0;    // the longest stall of the interface thread during the run
    int queueRows = 0;
    int queuePaints = 0;
    QString endText;
};

// A left click in the middle of a rectangle of a widget, as the user's mouse gives it.
void clickAt(QWidget &widget, const QPoint &point)
{
    QMouseEvent press(QEvent::MouseButtonPress, point, widget.mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, point, widget.mapToGlobal(point), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    QCoreApplication::sendEvent(&widget, &release);
}

// The program's main window, offscreen, over the program's settings.
class HarvestWindow
{
public:
    HarvestWindow(const QString &firstAddress, const QString &descriptionHost)
        : m_window(makeProgramBrowserPage(firstAddress), makeProgramDownloadPage()),
          m_page(*qobject_cast<CDownloadView *>(m_window.downloadView().page())), m_watch(m_window.queueView())
    {
        m_page.setFolderOpener(&m_opener);
        m_page.setDescriptionHost(descriptionHost);
        m_window.resize(1100, 760);
        m_window.show();
        QRect tab;
        if (m_window.tabs().GetItemRect(CImageDownloadDlg::kDownloadPage, &tab))
            clickAt(m_window.tabs(), tab.center());
    }
    ~HarvestWindow()
    {
        m_window.OnSysClose();
        serveEventsUntil([this] { return !m_window.isVisible(); }, 60000);
    }

    HarvestFigures harvest(const QString &shopAddress, int expectedRows)
    {
        HarvestFigures figures;
        m_page.Controls().get<QAbstractButton>(CDownloadView::IDC_WHOLE_SHOP)->setChecked(true);
        m_page.addressBox()->setEditText(shopAddress);
        QElapsedTimer clock;
        clock.start();
        m_page.button(CDownloadView::IDC_FETCH_ITEMS)->click();
        figures.crawlBlockMs = clock.nsecsElapsed() / 1e6;
        serveEventsUntil([&] {
            return m_page.itemList()->GetItemCount() == expectedRows
                   && m_page.button(CDownloadView::IDC_START_DOWNLOAD)->isEnabled();
        }, 120000);
        figures.crawlSeconds = clock.nsecsElapsed() / 1e9;
        figures.rows = m_page.itemList()->GetItemCount();

        m_watch.restart();
        clock.restart();
        m_page.button(CDownloadView::IDC_START_DOWNLOAD)->click();
        figures.ended = serveEventsUntil([&] {
            return m_window.statusBar().text() == QStringLiteral("下载完毕") && !m_page.isRunActive();
        }, 600000);
        figures.runSeconds = clock.nsecsElapsed() / 1e9;
        figures.runStallMs = m_watch.longestStallMs();
        // The queue page's timer applies what the workers left within 40 ms.
        serveEventsUntil([] { return false; }, 100);
        figures.queueRows = m_window.queueView().entryCount();
        figures.queuePaints = m_watch.queuePaints();
        figures.endText = m_window.statusBar().text();
        return figures;
    }

private:
    class NoFolderOpener : public IFolderOpener
    {
    public:
        void openFolder(const QString &) override {}
    };

    NoFolderOpener m_opener; // outlives the window
    CImageDownloadDlg m_window;
    CDownloadView &m_page;
    InterfaceWatch m_watch;
};

gstest::ShopSiteOptions shopOptions(int items)
{
    gstest::ShopSiteOptions options;
    options.searchPages = items / kItemsPerPage;
    options.itemsPerPage = kItemsPerPage;
    options.detailPictures = kDetailPictures;
    options.descriptionPictures = kDescriptionPictures;
    options.pictureBytes = kPictureBytes;
    return options;
}

// The program's settings in an isolated home: the download folder, the default naming, workers
// and display (thumbnails).
void useDownloadFolder(const QString &folder)
{
    QDir().mkpath(folder);
    SettingsStore::instance().update([&](AppSettings &settings) {
        gleanshot::settings_field::store(settings.downloadDir, folder);
        settings.threadCount = kWorkers;
    });
    SettingsStore::instance().save();
}

// The memory run: nginx serves the files from disk (its memory is its own process's), this
// process harvests them and prints its peak resident memory.
int memoryRun(int items)
{
    IsolatedHome home;
    QTemporaryDir work;
    gstest::NginxServer server(work.filePath(QStringLiteral("nginx")));
    if (!server.isAvailable()) {
        std::printf("skipped: %s\n", qPrintable(server.failureReason()));
        return 0;
    }
    gstest::ShopSite site(work.filePath(QStringLiteral("site")), server.shopHost(), server.descriptionHost(),
                          shopOptions(items));
    if (!site.write() || !server.start(site)) {
        std::printf("failed: %s%s\n", qPrintable(site.errorText()), qPrintable(server.failureReason()));
        return 1;
    }
    useDownloadFolder(work.filePath(QStringLiteral("downloads")));
    HarvestFigures figures;
    {
        HarvestWindow window(QStringLiteral("about:blank"), site.descriptionHost());
        figures = window.harvest(site.shopAddress(), items);
    }
    const int files = countFiles(work.filePath(QStringLiteral("downloads")));
    std::printf("memory-run items %d rows %d files %d seconds %.2f peak-mb %.1f\n", items, figures.rows, files,
                figures.crawlSeconds + figures.runSeconds, peakResidentMegabytes());
    return figures.ended ? 0 : 1;
}

// Starts this program again for the memory run; its line, or the reason it gave none.
QString memoryRunLine(int items)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), QString::number(items)});
    if (!child.waitForFinished(900000))
        return QStringLiteral("(the memory run did not end)");
    const QStringList lines = QString::fromLocal8Bit(child.readAll()).split('\n', Qt::SkipEmptyParts);
    for (const QString &line : lines)
        if (line.startsWith(QLatin1String("memory-run ")) || line.startsWith(QLatin1String("skipped")))
            return line;
    return lines.join(QLatin1String(" | "));
}

int comparisonRun()
{
    gstest::LoopbackHttpServer shopServer;
    gstest::LoopbackHttpServer descriptionServer;
    if (!shopServer.isListening() || !descriptionServer.isListening()) {
        std::printf("skipped: %s\n", qPrintable(shopServer.failureReason() + descriptionServer.failureReason()));
        return 0;
    }
    if (!hasAria2()) {
        std::printf("skipped: no aria2c (make deps installs it)\n");
        return 0;
    }
    IsolatedHome home;
    QTemporaryDir work;
    gstest::ShopSite site(work.filePath(QStringLiteral("site")), shopServer.host(), descriptionServer.host(),
                          shopOptions(kTimedItems));
    if (!site.write()) {
        std::printf("cannot write the shop: %s\n", qPrintable(site.errorText()));
        return 1;
    }
    const double bytesPerSecond = loopbackBytesPerSecond(shopServer);
    serveShop(shopServer, descriptionServer, site, kLatencyMs);
    useDownloadFolder(work.filePath(QStringLiteral("downloads")));

    HarvestFigures figures;
    int crawlRequests = 0;
    {
        HarvestWindow window(QStringLiteral("about:blank"), site.descriptionHost());
        figures = window.harvest(site.shopAddress(), kTimedItems);
        crawlRequests = site.options().searchPages + 1; // the typed address, then every search page
    }
    const int files = countFiles(work.filePath(QStringLiteral("downloads")));
    QStringList harvestAddresses = requestedAddresses(shopServer) + requestedAddresses(descriptionServer);
    harvestAddresses.removeAll(shopServer.url(QStringLiteral("/probe.bin")));
    const QStringList thumbnails = harvestAddresses.filter(QStringLiteral("_160x160."));

    // The floor: the crawl's pages one after the other, then the run's requests (item pages,
    // description scripts, pictures) at latency plus transfer, kWorkers at a time. The thumbnails
    // are fetched by the picture pool beside the run and are left out.
    qint64 runBytes = 0;
    int runRequests = 0;
    const QList<gstest::SiteItem> items = site.shopItems();
    for (int i = 0; i < items.size(); ++i) {
        const gstest::SiteItem &item = items.at(i);
        runRequests += 2 + int(item.pictures.size());
        runBytes += QFileInfo(site.shopRoot() + QStringLiteral("/item/i%1.htm").arg(i)).size()
                    + QFileInfo(site.descriptionRoot() + QStringLiteral("/desc/i%1.js").arg(i)).size();
        for (const gstest::SitePicture &picture : item.pictures)
            runBytes += QFileInfo(site.root() + QLatin1Char('/') + picture.file).size();
    }
    const double crawlFloor = crawlRequests * kLatencyMs / 1000.0;
    const double runFloor = (runRequests * kLatencyMs / 1000.0 + runBytes / bytesPerSecond) / kWorkers;
    const double floorSeconds = crawlFloor + runFloor;
    const double harvestSeconds = figures.crawlSeconds + figures.runSeconds;

    const QString aria2Home = work.filePath(QStringLiteral("aria2-home"));
    QDir().mkpath(aria2Home);
    int exitCode = 0;
    const QStringList pictures = pictureAddresses(site);
    const double picturesSeconds =
        runAria2(pictures, work.filePath(QStringLiteral("aria-pictures")), aria2Home, kWorkers, exitCode);
    const int picturesFiles = countFiles(work.filePath(QStringLiteral("aria-pictures")));
    const double sameSeconds =
        runAria2(harvestAddresses, work.filePath(QStringLiteral("aria-all")), aria2Home, kWorkers, exitCode);
    const int sameFiles = countFiles(work.filePath(QStringLiteral("aria-all")));
    const double picturesFloor = pictures.size() * kLatencyMs / 1000.0 / kWorkers;

    std::printf("bench_harvest: the main window offscreen (browser, download and queue pages), %d items x %d pictures of %d bytes,\n"
                "  %d ms per answer, %d download workers; loopback transfer %.0f MB/s\n",
                kTimedItems, 1 + kDetailPictures + kDescriptionPictures, kPictureBytes, kLatencyMs, kWorkers,
                bytesPerSecond / 1e6);
    std::printf("  crawl (获取宝贝 to the rows):    %7.2f s  %d pages; the handler held the interface thread %.0f ms\n",
                figures.crawlSeconds, crawlRequests, figures.crawlBlockMs);
    std::printf("  run (开始下载 to \"%s\"):     %7.2f s  %d requests, %d files written, %d queue rows, %d queue paints\n",
                qPrintable(figures.endText), figures.runSeconds, runRequests, files, figures.queueRows,
                figures.queuePaints);
    std::printf("  harvest in all:                 %7.2f s  %d requests (%d thumbnails among them)\n", harvestSeconds,
                int(harvestAddresses.size()), int(thumbnails.size()));
    std::printf("  floor:                          %7.2f s  (crawl %.2f s + run %.2f s)\n", floorSeconds, crawlFloor,
                runFloor);
    // The coarser floor that shares every request, the crawl's and the thumbnails' too, among the
    // workers as if they could run side by side.
    const double sharedFloor = harvestAddresses.size() * (kLatencyMs / 1000.0 + kPictureBytes / bytesPerSecond) / kWorkers;
    std::printf("  all requests x (latency + transfer) / workers: %.2f s (harvest / it: %.3f)\n", sharedFloor,
                (figures.crawlSeconds + figures.runSeconds) / sharedFloor);
    std::printf("  aria2c -j%d, the pictures only:  %7.2f s  %d addresses, %d files (its floor %.2f s, ratio %.2f)\n",
                kWorkers, picturesSeconds, int(pictures.size()), picturesFiles, picturesFloor,
                picturesSeconds / picturesFloor);
    std::printf("  aria2c -j%d, the same addresses: %7.2f s  %d addresses, %d files\n", kWorkers, sameSeconds,
                int(harvestAddresses.size()), sameFiles);
    const double floorRatio = harvestSeconds / floorSeconds;
    const double runRatio = figures.runSeconds / runFloor;
    const double picturesRatio = harvestSeconds / picturesSeconds;
    const double sameRatio = harvestSeconds / sameSeconds;
    std::printf("  harvest / floor:              %.3f  (target <= %.2f: %s); the run alone / its floor %.3f\n",
                floorRatio, kTargetFloorRatio, verdict(floorRatio <= kTargetFloorRatio), runRatio);
    std::printf("  harvest / aria2 pictures:     %.3f  (target <= %.2f: %s)\n", picturesRatio, kTargetPicturesRatio,
                verdict(picturesRatio <= kTargetPicturesRatio));
    std::printf("  harvest / aria2 same addresses: %.3f  (target <= %.2f: %s)\n", sameRatio,
                kTargetSameAddressesRatio, verdict(sameRatio <= kTargetSameAddressesRatio));
    std::printf("  longest interface stall in the run: %.1f ms  (target < %.0f ms: %s); in the crawl: %.0f ms (%s)\n",
                figures.runStallMs, kTargetStallMs, verdict(figures.runStallMs < kTargetStallMs),
                figures.crawlBlockMs, verdict(figures.crawlBlockMs < kTargetStallMs));
    std::fflush(stdout);

    const QString memoryLine = memoryRunLine(kMemoryItems);
    const QStringList fields = memoryLine.split(' ');
    const qsizetype peakAt = fields.indexOf(QStringLiteral("peak-mb"));
    const double peak = peakAt >= 0 && peakAt + 1 < fields.size() ? fields.at(peakAt + 1).toDouble() : -1;
    std::printf("  %s\n", qPrintable(memoryLine));
    std::printf("  peak resident memory, %d items: %.1f MB  (target < %.0f MB: %s)\n", kMemoryItems, peak,
                kTargetMegabytes, verdict(peak > 0 && peak < kTargetMegabytes));
    return figures.ended && files == int(pictures.size()) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The browser engine as the program starts it, kept from outside services on this network.
    prepareBrowserEngine();
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-background-networking --disable-component-update "
                                              "--disable-sync --no-first-run --disable-gpu --disable-quic");
    QApplication app(argc, argv);
    // The shop's pictures are JPEG-headed noise: the thumbnail decoder's complaints say nothing.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.jpeg=false"));
    if (argc == 3 && QByteArray(argv[1]) == "--memory")
        return memoryRun(QByteArray(argv[2]).toInt());
    return comparisonRun();
}
