// A download run through the download page's pool: 200 items of 10 pictures each (50-200 KB),
// every answer of the loopback shop given 30 ms after its request, run by DownloadRun on a pool of
// 5 workers and 100000 tasks (the page's download pool) with the page's item processing.
// Compared with the physical floor, computed in the same run: every request's latency plus the
// time its bytes take over loopback (measured here with one large answer), shared by 5 workers.
// Then 1,000 items at the same sizes (no latency) for the peak resident memory.
#include "support/IsolatedHome.h"
#include "support/LoopbackHttpServer.h"

#include "gleanshot/core/IStatusMonitor.h"
#include "gleanshot/harvest/IDownloadContext.h"
#include "gleanshot/harvest/ItemProcessor.h"
#include "gleanshot/http/HttpClient.h"
#include "gleanshot/tasks/DownloadRun.h"
#include "gleanshot/tasks/IItemProcessing.h"
#include "gleanshot/tasks/ThreadPool.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace {

// With one main picture, four details and five descriptions, an item takes 12 requests: its page,
// its script and ten pictures. The timed run therefore expects 200 x 12 = 2,400 answers.
constexpr int kTimedItems = 200;
constexpr int kMemoryItems = 1000;
constexpr int kDetailPictures = 4;
constexpr int kDescriptionPictures = 5; // with the main picture, 10 a item
constexpr int kLatencyMs = 30;
constexpr int kWorkers = 5;
// Must stay at least 10, the pictures of one item, or the round-robin in serveShop would give an
// item the same address twice.
constexpr int kBlobs = 24;
constexpr double kTargetRatio = 1.15;
constexpr double kTargetMegabytes = 300;

// Reports go nowhere; cancel and pause are never asked for.
class QuietMonitor : public IStatusMonitor
{
public:
    void setItemTotal(int) override {}
    void setOverallText(QString) override {}
    void itemStarted(QString) override {}
    void setStatusText(QString) override {}
    void reportProgress(quint32, QString, QString, int, int, int) override {}
    void downloadStarted() override {}
    void requestCancel() override {}
    int isCancelRequested() override { return 0; }
    void requestPause() override {}
    int isPauseRequested() override { return 0; }
    void resumeDownload() override {}
    void resetFlags() override {}
    void downloadFinished() override {}
    int hasNoProgressWindow() override { return 1; }
    void lock() override {}
    void unlock() override {}
    void detachProgressWindow() override {}
    int isClosing() override { return 0; }
    void showQueueCleared() override {}
    void showQueue() override {}
};

// What the page does for a download task: the harvest's processItem with its context.
class PageProcessing : public IItemProcessing, public IDownloadContext
{
public:
    // The monitor is held by reference and must outlive this object. The members are only read
    // after construction, so the pool's workers can share one instance without a lock.
    PageProcessing(IStatusMonitor &monitor, QString shopHost, QString descriptionHost, int items)
        : m_monitor(monitor), m_shopHost(std::move(shopHost)), m_descriptionHost(std::move(descriptionHost)),
          m_items(items)
    {
    }
    // The leading :: picks the free function; without it the name would resolve to this member.
    // The object passes itself as the context, so the harvest reads the host and the album counts
    // back from here.
    void processItem(qint32 position, QString address, QString name, QString runDirectory) override
    {
        ::processItem(position, address, name, runDirectory, *this, m_monitor, m_descriptionHost);
    }
    QString shopHost() const override { return m_shopHost; }
    int totalAlbums() const override { return m_items; }
    int selectedAlbums() const override { return m_items; }

private:
    IStatusMonitor &m_monitor;
    QString m_shopHost;
    QString m_descriptionHost;
    int m_items;
};

// Random bytes between a JPEG start and end marker, so the result has the look of a picture but no
// decodable image. The same seed gives the same bytes. The length is exactly the requested one
// from 6 bytes up; a smaller request still yields 6.
QByteArray jpegBlob(int bytes, int seed)
{
    QByteArray blob("\xFF\xD8\xFF\xE0", 4);
    std::mt19937 random(seed);
    // Stops two bytes short to leave room for the end marker: for 51,200 bytes the loop fills up
    // to 51,198.
    while (blob.size() < bytes - 2)
        blob.append(char(random() & 0xFF));
    return blob.append("\xFF\xD9", 2);
}

// One shop's answers: item pages, description scripts and pictures (shared blobs), each with
// the given latency. Returns the bytes of every answer body, for the floor.
struct Shop {
    // One entry for each expected request, not for each distinct address: a blob used by 80
    // pictures is listed 80 times, because its bytes cross loopback each time.
    QList<qint64> answerBytes;
    QStringList itemAddresses;
};

// Registers the answers on both servers and builds the matching list of item addresses. firstItem
// goes into the page, script and picture paths, so two shops on the same servers stay apart as
// long as their item ranges don't overlap.
Shop serveShop(gstest::LoopbackHttpServer &shop, gstest::LoopbackHttpServer &desc, const QList<QByteArray> &blobs,
               int items, int latencyMs, int firstItem)
{
    Shop result;
    // Every item's pictures come from a few shared addresses: the server keeps one copy of each
    // answer, so its memory stays out of the run's figure.
    for (int b = 0; b < blobs.size(); ++b)
        shop.on(QStringLiteral("/pic/%1/b%2.jpg").arg(firstItem).arg(b).toLatin1(),
                gstest::Answer::ok(blobs[b], "image/jpeg").delayed(latencyMs));
    // Runs on across items, so the blobs are used evenly: with 24 of them the first item gets 0 to
    // 9, the second 10 to 19, the third 20 to 23 and then 0 to 5.
    int next = 0;
    // Each call takes the next blob and also records its size for the floor, so it must be called
    // exactly once for each picture put into the markup.
    auto picture = [&](const QString &) {
        const int b = next++ % blobs.size();
        result.answerBytes << blobs[b].size();
        return shop.url(QStringLiteral("/pic/%1/b%2.jpg").arg(firstItem).arg(b));
    };
    for (int i = firstItem; i < firstItem + items; ++i) {
        QString page = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
                                      "<title>item %1</title></head><body>").arg(i);
        // Only the bare blob address is registered. With the size suffix the address in the page
        // is a different one, so the picture arrives only if the harvest strips the suffix before
        // asking; the same goes for the thumbnails below.
        page += QStringLiteral("<img id=\"J_ImgBooth\" src=\"%1_430x430q90.jpg\" data-hasZoom=\"700\"/>")
                    .arg(picture(QStringLiteral("/pic/i%1-main.jpg").arg(i)));
        page += QStringLiteral("\n<div class=\"tb-gallery\" data-spm=\"1000983\" data-role=\"gallery\"><p class=\"tb-note\">"
                               "more than a hundred characters of markup before the thumbnails start</p>\n<ul>");
        for (int d = 0; d < kDetailPictures; ++d)
            page += QStringLiteral("<li><a href=\"#\"><img src=\"%1_60x60q90.jpg\" /></a></li>")
                        .arg(picture(QStringLiteral("/pic/i%1-d%2.jpg").arg(i).arg(d)));
        // The description pictures are not in the page: they can be found only by fetching this
        // script from the second server, which makes it an extra request for each item.
        page += QStringLiteral("</ul></div>\n<script>g_config.dynamicScript(\"http://%1/desc/i%2.js\");</script></body></html>\n")
                    .arg(desc.host())
                    .arg(i);
        QString script = QStringLiteral("var desc='<p>");
        for (int d = 0; d < kDescriptionPictures; ++d)
            script += QStringLiteral("<img align=\"absmiddle\" src=\"%1\">").arg(picture(QStringLiteral("/pic/i%1-x%2.jpg").arg(i).arg(d)));
        script += QStringLiteral("</p>';\n");
        // The markup is plain ASCII, so its Latin-1 bytes are also valid in the gbk charset that
        // the page declares.
        const QByteArray pageBytes = page.toLatin1();
        const QByteArray scriptBytes = script.toLatin1();
        shop.on(QStringLiteral("/item/i%1.htm").arg(i).toLatin1(),
                gstest::Answer::ok(pageBytes, "text/html; charset=gbk").delayed(latencyMs));
        desc.on(QStringLiteral("/desc/i%1.js").arg(i).toLatin1(),
                gstest::Answer::ok(scriptBytes, "application/javascript").delayed(latencyMs));
        result.answerBytes << pageBytes.size() << scriptBytes.size();
        result.itemAddresses << shop.url(QStringLiteral("/item/i%1.htm").arg(i));
    }
    return result;
}

// Loopback bytes per second for one client fetch of a large answer (the best of three).
double loopbackBytesPerSecond(gstest::LoopbackHttpServer &server)
{
    // 16 MiB, large enough that the transfer outweighs the fixed cost of a request. No latency is
    // set on this answer, since the floor adds latency separately.
    const QByteArray big = jpegBlob(16 * 1024 * 1024, 99);
    server.on("/probe.bin", gstest::Answer::ok(big, "application/octet-stream"));
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        HttpClient client;
        QElapsedTimer clock;
        clock.start();
        client.fetch(server.url(QStringLiteral("/probe.bin")), 1);
        // Keeping the highest rate gives the lowest floor, so a slow round of the probe can't make
        // the run's ratio look better.
        best = std::max(best, big.size() / (clock.nsecsElapsed() / 1e9));
    }
    return best;
}

// Reads the high-water mark that Linux keeps for the whole process, so it includes the servers and
// all earlier work and never goes down. Returns -1 where the file or the line is missing.
double peakResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The value is in kB: a line with "123456 kB" is cut after the label, trimmed and split at the
    // space, and 123456 / 1024 gives 120.6 MB.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Runs every item of the shop, all ticked, into a fresh run folder; returns the seconds taken.
double runItems(const Shop &shop, PageProcessing &processing, const QString &runFolder, int *picturesWritten)
{
    ThreadPool pool(kWorkers, 100000);
    DownloadRun run(pool, processing);
    QuietMonitor monitor;
    QList<DownloadRun::Row> rows;
    // Both %1 marks take the same number, so the first row is named "1.item1" and no two rows
    // share a name.
    for (int i = 0; i < shop.itemAddresses.size(); ++i)
        rows.append({true, QStringLiteral("%1.item%1").arg(i + 1), shop.itemAddresses[i]});
    QDir().mkpath(runFolder);
    // Atomic because the callback may run on another thread. It is captured by reference, so this
    // function must not return before the callback has been called.
    std::atomic<bool> ended{false};
    QElapsedTimer clock;
    clock.start();
    run.startDownload(monitor, runFolder, rows, [&](DownloadRun::Outcome, const QString &) { ended = true; });
    // Waits for both signs of the end, the callback and the run going inactive. No event loop is
    // running here, so the end has to be reported by a direct call. The polling adds about 2 ms at
    // most to the figure, little against a run of many seconds.
    while (!ended || run.isActive())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Taken before the files are counted and the workers have left, so neither adds to the time.
    const double seconds = clock.nsecsElapsed() / 1e9;
    // Counts the files lying directly in each album folder, as a check that the run really fetched
    // its pictures and was not fast by skipping them.
    int files = 0;
    for (const QString &album : QDir(runFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        files += static_cast<int>(QDir(runFolder + QLatin1Char('/') + album).entryList(QDir::Files).size());
    *picturesWritten = files;
    // Lets the workers end before the pool goes out of scope and the next measurement begins.
    // Nothing here tells them to stop, so this relies on idle workers leaving by themselves.
    while (pool.liveWorkerCount() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    gstest::LoopbackHttpServer shopServer;
    gstest::LoopbackHttpServer descServer;
    // A machine on which the servers can't listen counts as skipped, so the exit code stays 0.
    if (!shopServer.isListening() || !descServer.isListening()) {
        std::printf("skipped: %s\n", qPrintable(shopServer.failureReason()));
        return 0;
    }
    IsolatedHome home;
    QTemporaryDir work;
    QList<QByteArray> blobs;
    std::mt19937 sizes(7);
    // The + 1 makes the upper bound inclusive: sizes run from 51,200 to 204,800 bytes. With the
    // fixed seed they are the same in every run, which keeps results comparable.
    for (int b = 0; b < kBlobs; ++b)
        blobs << jpegBlob(50 * 1024 + int(sizes() % (150 * 1024 + 1)), b);

    // Measured before the run starts, while the server has nothing else to do.
    const double bytesPerSecond = loopbackBytesPerSecond(shopServer);
    const Shop timed = serveShop(shopServer, descServer, blobs, kTimedItems, kLatencyMs, 0);
    double floorSeconds = 0;
    // Adds up the requests as if they came one after another; dividing by the workers then assumes
    // a perfect split with no processing cost. Latency dominates: 2,400 x 30 ms is 72 s, or 14.4 s
    // over five workers, before any transfer time.
    for (qint64 bytes : timed.answerBytes)
        floorSeconds += kLatencyMs / 1000.0 + bytes / bytesPerSecond;
    floorSeconds /= kWorkers;

    QuietMonitor monitor;
    PageProcessing timedProcessing(monitor, shopServer.host(), descServer.host(), kTimedItems);
    int written = 0;
    const double seconds = runItems(timed, timedProcessing, work.path() + QStringLiteral("/timed"), &written);
    const double ratio = seconds / floorSeconds;
    std::printf("bench_run: %d items x %d pictures, %lld answers of %d ms latency, %d workers\n", kTimedItems,
                1 + kDetailPictures + kDescriptionPictures, static_cast<long long>(timed.answerBytes.size()), kLatencyMs,
                kWorkers);
    std::printf("  loopback transfer: %.0f MB/s; pictures written: %d of %d\n", bytesPerSecond / 1e6, written,
                kTimedItems * (1 + kDetailPictures + kDescriptionPictures));
    std::printf("  run: %.2f s   floor: %.2f s   ratio: %.3f   (target: within %.2f)  %s\n", seconds, floorSeconds,
                ratio, kTargetRatio, ratio <= kTargetRatio ? "met" : "NOT MET");
    std::printf("  peak resident memory after the %d-item run: %.1f MB\n", kTimedItems, peakResidentMegabytes());
    // Frees the disk space of the 2,000 timed pictures before the larger run writes its own.
    QDir(work.path() + QStringLiteral("/timed")).removeRecursively();

    // Starts numbering at 200, after the timed items, so these answers get their own addresses and
    // have no delay.
    const Shop large = serveShop(shopServer, descServer, blobs, kMemoryItems, 0, kTimedItems);
    PageProcessing largeProcessing(monitor, shopServer.host(), descServer.host(), kMemoryItems);
    const double largeSeconds = runItems(large, largeProcessing, work.path() + QStringLiteral("/large"), &written);
    // The mark covers the timed run as well, so this is the peak of the whole program and not of
    // the large run alone.
    const double peak = peakResidentMegabytes();
    std::printf("  %d items (no latency): %.2f s, pictures written: %d\n", kMemoryItems, largeSeconds, written);
    // An unreadable figure of -1 would pass a plain "less than" test, so it is ruled out first and
    // reported as not met.
    std::printf("  peak resident memory: %.1f MB   (target: under %.0f MB for %d items)  %s\n", peak,
                kTargetMegabytes, kMemoryItems, peak >= 0 && peak < kTargetMegabytes ? "met" : "NOT MET");
    // The exit code is 0 whether or not the targets are met; the verdict is only in the printed
    // text.
    return 0;
}
