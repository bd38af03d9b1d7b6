// gleanshot-cli download of a generated shop (200 items of 10 pictures each, every answer sent
// 30 ms after its request by the benchmark's own loopback servers) against aria2c -j5 fetching
// from the same servers in the same run: first only the 2,000 pictures, then every address the
// harvest fetched. Prints the times, the ratios, the latency floor of the harvest and the targets.
//
//     bench_cli            run the comparison
//     bench_cli --serve S  serve the shop for S seconds and print the command that harvests it
//                          (to watch the progress line on a terminal)
#include "ShopRace.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstdio>

namespace {

using namespace gsbench;

constexpr int kLatencyMs = 30;
constexpr int kWorkers = 5;
constexpr int kSearchPages = 20;
constexpr int kItemsPerPage = 10;
constexpr int kDetailPictures = 4;      // + 1 main + 5 description = 10 pictures an item
constexpr int kDescriptionPictures = 5;
constexpr int kPictureBytes = 24 * 1024;
constexpr double kTargetPicturesRatio = 1.0;
constexpr double kTargetSameAddressesRatio = 0.8;
constexpr double kTargetFloorRatio = 1.05;

QString cliProgram()
{
    const QString fromEnvironment = qEnvironmentVariable("GLEANSHOT_CLI");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../gleanshot/gleanshot-cli");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    gstest::LoopbackHttpServer shopServer;
    gstest::LoopbackHttpServer descriptionServer;
    if (!shopServer.isListening() || !descriptionServer.isListening()) {
        std::printf("skipped: %s\n", qPrintable(shopServer.failureReason() + descriptionServer.failureReason()));
        return 0;
    }
    QTemporaryDir work;
    gstest::ShopSiteOptions options;
    options.searchPages = kSearchPages;
    options.itemsPerPage = kItemsPerPage;
    options.detailPictures = kDetailPictures;
    options.descriptionPictures = kDescriptionPictures;
    options.pictureBytes = kPictureBytes;
    gstest::ShopSite site(work.filePath(QStringLiteral("site")), shopServer.host(), descriptionServer.host(), options);
    if (!site.write()) {
        std::printf("cannot write the shop: %s\n", qPrintable(site.errorText()));
        return 1;
    }
    serveShop(shopServer, descriptionServer, site, kLatencyMs);
    const QStringList cliArguments{QStringLiteral("download"), site.shopAddress(),
                                   QStringLiteral("--workers"), QString::number(kWorkers),
                                   QStringLiteral("--description-host"), site.descriptionHost()};

    if (argc == 3 && QByteArray(argv[1]) == "--serve") {
        std::printf("serving for %s s; try:\n  %s %s --out /tmp/gleanshot-cli-try\n", argv[2],
                    qPrintable(cliProgram()), qPrintable(cliArguments.join(QLatin1Char(' '))));
        std::fflush(stdout);
        QThread::sleep(QByteArray(argv[2]).toULong());
        return 0;
    }
    if (!hasAria2()) {
        std::printf("skipped: no aria2c (make deps installs it)\n");
        return 0;
    }

    const QString home = work.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    int exitCode = 0;
    const double cliSeconds = timedRun(cliProgram(), cliArguments + QStringList{QStringLiteral("--out"),
                                                                                work.filePath(QStringLiteral("cli"))},
                                       home, exitCode);
    const int cliFiles = countFiles(work.filePath(QStringLiteral("cli")));
    if (cliSeconds < 0 || exitCode != 0) {
        std::printf("gleanshot-cli failed (exit code %d)\n", exitCode);
        return 1;
    }
    const QStringList shopAddresses = requestedAddresses(shopServer);
    const QStringList descriptionAddresses = requestedAddresses(descriptionServer);
    const QStringList harvestAddresses = shopAddresses + descriptionAddresses;

    const QStringList pictures = pictureAddresses(site);
    const double picturesSeconds =
        runAria2(pictures, work.filePath(QStringLiteral("aria-pictures")), home, kWorkers, exitCode);
    const int picturesFiles = countFiles(work.filePath(QStringLiteral("aria-pictures")));
    const double sameSeconds =
        runAria2(harvestAddresses, work.filePath(QStringLiteral("aria-all")), home, kWorkers, exitCode);
    const int sameFiles = countFiles(work.filePath(QStringLiteral("aria-all")));

    // The harvest's floor under the latency: the crawl's pages one after the other, then every
    // item's fetches (its page, its description script, its pictures) one after the other, with
    // kWorkers items at a time.
    const int items = int(site.shopItems().size());
    const int itemFetches = int(harvestAddresses.size() - (kSearchPages + 1)) / items;
    const double floorSeconds =
        kLatencyMs / 1000.0 * ((kSearchPages + 1) + std::ceil(double(items) / kWorkers) * itemFetches);

    std::printf("shop: %d items x %d pictures of %d bytes, %d ms per answer, %d workers\n", items,
                1 + kDetailPictures + kDescriptionPictures, kPictureBytes, kLatencyMs, kWorkers);
    std::printf("gleanshot-cli download:           %7.2f s  %d requests, %d files\n", cliSeconds,
                int(harvestAddresses.size()), cliFiles);
    std::printf("aria2c -j%d, the pictures only:    %7.2f s  %d addresses, %d files\n", kWorkers,
                picturesSeconds, int(pictures.size()), picturesFiles);
    std::printf("aria2c -j%d, the same addresses:   %7.2f s  %d addresses, %d files\n", kWorkers, sameSeconds,
                int(harvestAddresses.size()), sameFiles);
    std::printf("latency floor of the harvest:     %7.2f s  (%d crawl pages, %d fetches an item)\n",
                floorSeconds, kSearchPages + 1, itemFetches);
    const double picturesRatio = cliSeconds / picturesSeconds;
    const double sameRatio = cliSeconds / sameSeconds;
    const double floorRatio = cliSeconds / floorSeconds;
    std::printf("cli / aria2 pictures only:  %.3f  (target <= %.2f: %s)\n", picturesRatio, kTargetPicturesRatio,
                verdict(picturesRatio <= kTargetPicturesRatio));
    std::printf("cli / aria2 same addresses: %.3f  (target <= %.2f: %s)\n", sameRatio, kTargetSameAddressesRatio,
                verdict(sameRatio <= kTargetSameAddressesRatio));
    std::printf("cli / floor:                %.3f  (target <= %.2f: %s)\n", floorRatio, kTargetFloorRatio,
                verdict(floorRatio <= kTargetFloorRatio));
    return 0;
}
