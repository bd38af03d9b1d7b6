// The shop crawl on the interface thread: a 200-page shop (40 entries a page, each page answered
// 20 ms after its request) crawled inside a QCoreApplication event loop while a 10 ms timer runs.
// Prints the pages per second against what the server's latency allows, and the longest gap
// between two timer ticks (how long the window would have stayed unresponsive).
#include "crawl/ShopPages.h"
#include "support/IsolatedHome.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingStatusMonitor.h"

#include "gleanshot/core/SettingsStore.h"
#include "gleanshot/harvest/IPendingItemSink.h"
#include "gleanshot/harvest/ShopCrawler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kPages = 200;
constexpr int kEntriesPerPage = 40;
constexpr int kLatencyMs = 20;
constexpr int kTickMs = 10;
constexpr double kTargetGapMs = 50;
// The latency allows 1000 / 20 = 50 pages a second, so the target is 45: the 200 pages must be
// done in about 4.4 s, of which 4 s are latency.
constexpr double kTargetRateShare = 0.9;

// Drops the entries and only counts them, so the figures hold the crawler's cost and not that of a
// list widget.
class CountingSink : public IPendingItemSink
{
public:
    void addPendingItem(QString, QString, QString) override { ++items; }
    void clearItems() override { items = 0; }
    int items = 0;
};

void serveShop(gstest::LoopbackHttpServer &server)
{
    for (int page = 1; page <= kPages; ++page) {
        // Each page links to the one after it and the last has no link, which is what ends the
        // chain after kPages pages.
        const std::optional<QString> next =
            page < kPages ? std::optional(QStringLiteral("/list.htm?pageNo=%1").arg(page + 1)) : std::nullopt;
        const QString text = shoppages::listingPage(server.host(), page, kEntriesPerPage, next);
        server.on("/list.htm?pageNo=" + QByteArray::number(page),
                  gstest::Answer::ok(shoppages::gbk(text), "text/html; charset=gbk").delayed(kLatencyMs));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    gstest::LoopbackHttpServer server;
    if (!server.isListening()) {
        std::printf("skipped: %s\n", qPrintable(server.failureReason()));
        return 0;
    }
    serveShop(server);
    IsolatedHome home; // the crawl saves the settings file
    SettingsStore settings;
    RecordingStatusMonitor monitor;
    CountingSink sink;
    // Counts the calls of the end callback; a complete crawl must make exactly one.
    int ended = 0;
    ShopCrawler crawler(sink, monitor, settings, nullptr, [&] { ++ended; });

    QElapsedTimer sinceTick;
    qint64 longestGapMs = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // restart() returns the time since the previous tick and starts the next gap in one step.
        longestGapMs = std::max(longestGapMs, sinceTick.restart());
    });

    QElapsedTimer crawlTime;
    // Runs once app.exec() has started, because app.exit() has no effect before the loop is
    // running.
    QTimer::singleShot(0, [&] {
        sinceTick.start();
        ticker.start(kTickMs);
        crawlTime.start();
        // The figures are taken as soon as this call returns. Ticks can arrive during it only if
        // the crawler lets events through while it waits.
        crawler.fetchItems(server.url(QStringLiteral("/list.htm?pageNo=1")), ShopCrawler::Category);
        const qint64 elapsedMs = crawlTime.elapsed();
        ticker.stop();
        // Counts the stretch after the last tick too. If no tick came during the crawl, this makes
        // the whole crawl the longest gap.
        longestGapMs = std::max(longestGapMs, sinceTick.elapsed());

        // At least 1 ms is assumed, so a crawl that ends at once does not divide by zero.
        const double pagesPerSecond = crawler.pageCount() * 1000.0 / double(std::max<qint64>(elapsedMs, 1));
        const double allowed = 1000.0 / kLatencyMs;
        std::printf("%d pages, %d items, %lld ms; server latency %d ms a page, timer every %d ms\n",
                    crawler.pageCount(), sink.items, static_cast<long long>(elapsedMs), kLatencyMs, kTickMs);
        std::printf("pages/s %.1f   latency allows %.1f   share %.2f (target >= %.2f)\n", pagesPerSecond,
                    allowed, pagesPerSecond / allowed, kTargetRateShare);
        std::printf("longest gap between timer ticks %lld ms (target < %.0f ms)\n",
                    static_cast<long long>(longestGapMs), kTargetGapMs);
        // All 200 pages and 200 x 40 = 8,000 items must have arrived. Without this test, a crawl
        // that stopped early could still meet both speed targets.
        const bool complete = crawler.pageCount() == kPages && sink.items == kPages * kEntriesPerPage && ended == 1;
        const bool met = complete && longestGapMs < kTargetGapMs && pagesPerSecond >= kTargetRateShare * allowed;
        std::printf("%s\n", !complete ? "crawl incomplete" : met ? "targets met" : "targets missed");
        app.exit(met ? 0 : 1);
    });
    return app.exec();
}
