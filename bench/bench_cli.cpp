// gleanshot-cli download of a generated shop (200 items of 10 pictures each, every answer sent
// 30 ms after its request by the benchmark's own loopback servers) against aria2c -j5 fetching
// from the same servers in the same run: first only the 2,000 pictures, then every address the
// harvest fetched. Prints the times, the ratios, the latency floor of the harvest and the targets.
//
//     bench_cli            run the comparison
//     bench_cli --serve S  serve the shop for S seconds and print the command that harvests it
//                          (to watch the progress line on a terminal)
#include "support/LoopbackHttpServer.h"
#include "support/ShopSite.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kLatencyMs = 30;
// Used for the CLI's --workers, for aria2c's -j and in the latency floor, so the three figures
// compare equal parallelism.
constexpr int kWorkers = 5;
// 20 pages of 10 items give the 200 items; the floor counts these pages as fetched one after the
// other.
constexpr int kSearchPages = 20;
constexpr int kItemsPerPage = 10;
constexpr int kDetailPictures = 4;      // + 1 main + 5 description = 10 pictures an item
constexpr int kDescriptionPictures = 5;
constexpr int kPictureBytes = 24 * 1024;
// The targets are upper bounds on the CLI's time divided by the other time: 0.8 asks the CLI to
// need at most 80% of what aria2c needs for the same addresses.
constexpr double kTargetPicturesRatio = 1.0;
constexpr double kTargetSameAddressesRatio = 0.8;
constexpr double kTargetFloorRatio = 1.05;

// The suffix test is case-sensitive, and a name with none of these endings is sent as JPEG.
QByteArray contentTypeOf(const QString &path)
{
    if (path.endsWith(QLatin1String(".htm")))
        return "text/html; charset=gbk";
    if (path.endsWith(QLatin1String(".js")))
        return "application/javascript; charset=gbk";
    if (path.endsWith(QLatin1String(".png")))
        return "image/png";
    if (path.endsWith(QLatin1String(".gif")))
        return "image/gif";
    return "image/jpeg";
}

// An unreadable file gives an empty body instead of an error, so its route exists all the same.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below root answers "/" + its path; every answer waits the latency first.
void serveFolder(gstest::LoopbackHttpServer &server, const QString &root)
{
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        // Bodies are loaded while the routes are set up, which keeps disk reads out of the timed
        // runs. The path relative to root becomes the target: root/item/i3.htm answers
        // "/item/i3.htm".
        server.on(QByteArray("/") + relative.toUtf8(),
                  gstest::Answer::ok(readFile(path), contentTypeOf(path)).delayed(kLatencyMs));
    }
}

// The routes nginx would take: the search pages by page number, the redirected item.
void serveShop(gstest::LoopbackHttpServer &shop, gstest::LoopbackHttpServer &description,
               const gstest::ShopSite &site)
{
    // The folders are read at this point, so site.write() must have succeeded before.
    serveFolder(shop, site.shopRoot());
    serveFolder(description, site.descriptionRoot());
    const QByteArray search = "/search.htm?search=y&v=1";
    // A search without pageNo gets the first page, the same body as pageNo=1. These targets carry
    // a query string, so the file routes above do not cover them.
    shop.on(search, gstest::Answer::ok(readFile(site.shopRoot() + "/search-1.htm"), "text/html; charset=gbk")
                        .delayed(kLatencyMs));
    for (int page = 1; page <= kSearchPages; ++page)
        shop.on(search + "&pageNo=" + QByteArray::number(page),
                gstest::Answer::ok(readFile(site.shopRoot() + QStringLiteral("/search-%1.htm").arg(page)),
                                   "text/html; charset=gbk")
                    .delayed(kLatencyMs));
    shop.on(site.redirectPath().toUtf8(),
            gstest::Answer::redirect(site.redirectTarget().toUtf8()).delayed(kLatencyMs));
}

QString cliProgram()
{
    // GLEANSHOT_CLI picks another binary to measure. Unset and empty are treated alike, and both
    // fall back to a path relative to this executable's folder, not to the working directory.
    const QString fromEnvironment = qEnvironmentVariable("GLEANSHOT_CLI");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../gleanshot/gleanshot-cli");
}

// Runs a program to its end; the wall-clock seconds, negative when it failed.
double timedRun(const QString &program, const QStringList &arguments, const QString &home, int &exitCode)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both clients run with a temporary home, so settings or an aria2 configuration in the user's
    // own home do not influence the comparison.
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    process.setProcessEnvironment(environment);
    // Progress output goes to the null device, so this process does not spend the measured time
    // collecting it.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    // The clock starts before the launch, so process start-up is included for the CLI and aria2c
    // alike.
    clock.start();
    process.start(program, arguments);
    // Not starting within 10 seconds or not ending within 600 sets both results to -1. A nonzero
    // exit code still comes with a positive time, which is why main tests the two separately after
    // the CLI run.
    if (!process.waitForStarted(10000) || !process.waitForFinished(600000)) {
        exitCode = -1;
        return -1;
    }
    exitCode = process.exitCode();
    return double(clock.nsecsElapsed()) / 1e9;
}

// An aria2 input file: every address saved under a numbered name of its own.
QString aria2Input(const QString &folder, const QString &name, const QStringList &addresses)
{
    // Both lists are written to the same folder, so each call needs a different name.
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // The leading spaces make out= an option of the address above it. The names 0.bin, 1.bin and
    // so on follow the position, so repeated addresses are each saved and the file count can be
    // compared with the address count.
    for (qsizetype i = 0; i < addresses.size(); ++i)
        file.write(addresses.at(i).toUtf8() + "\n  out=" + QByteArray::number(i) + ".bin\n");
    return path;
}

double runAria2(const QString &input, const QString &folder, const QString &home, int &exitCode)
{
    // Overwriting is allowed and renaming is off, so each address ends up under exactly its
    // numbered name. Without preallocation, the time holds no work on reserving disk space.
    return timedRun(QStringLiteral("aria2c"),
                    {QStringLiteral("-j%1").arg(kWorkers), QStringLiteral("-q"), QStringLiteral("--allow-overwrite=true"),
                     QStringLiteral("--auto-file-renaming=false"), QStringLiteral("--file-allocation=none"),
                     QStringLiteral("-d"), folder, QStringLiteral("-i"), input},
                    home, exitCode);
}

QStringList requestedAddresses(const gstest::LoopbackHttpServer &server)
{
    // Rebuilds full addresses from the recorded targets, keeping their order and any repeats, so
    // aria2c gets the same number of requests.
    QStringList addresses;
    for (const QByteArray &target : server.targets())
        addresses << server.url(QString::fromUtf8(target));
    return addresses;
}

int countFiles(const QString &folder)
{
    // A folder that does not exist counts as 0. Each it.next() only moves the iterator on; its
    // path is not needed.
    int count = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++count;
    return count;
}

const char *verdict(bool met)
{
    return met ? "met" : "NOT met";
}

} // namespace

// The servers start first because the site is built with their host names, then the site is
// written and served. The CLI runs before aria2c, since the requests it leaves in the servers'
// records become the second aria2c list.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    gstest::LoopbackHttpServer shopServer;
    gstest::LoopbackHttpServer descriptionServer;
    if (!shopServer.isListening() || !descriptionServer.isListening()) {
        std::printf("skipped: %s\n", qPrintable(shopServer.failureReason() + descriptionServer.failureReason()));
        // A machine that cannot run the comparison counts as skipped, not failed, so the exit
        // status is 0; a missing aria2c is treated the same way.
        return 0;
    }
    // Holds the site, the home and the downloads; the destructor removes them, so the serving mode
    // must stay in main for as long as the shop is needed.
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
    serveShop(shopServer, descriptionServer, site);
    // Shared by the printed command and the timed run, which differ only in the --out folder added
    // to them.
    const QStringList cliArguments{QStringLiteral("download"), site.shopAddress(),
                                   QStringLiteral("--workers"), QString::number(kWorkers),
                                   QStringLiteral("--description-host"), site.descriptionHost()};

    if (argc == 3 && QByteArray(argv[1]) == "--serve") {
        std::printf("serving for %s s; try:\n  %s %s --out /tmp/gleanshot-cli-try\n", argv[2],
                    qPrintable(cliProgram()), qPrintable(cliArguments.join(QLatin1Char(' '))));
        // The sleep follows at once, and with stdout sent to a pipe the line would otherwise stay
        // in the buffer until the end.
        std::fflush(stdout);
        // A value that is not a number converts to 0 and ends the serving at once. The main thread
        // runs no event loop here, so the servers have to answer without it.
        QThread::sleep(QByteArray(argv[2]).toULong());
        return 0;
    }
    // Tested only after the --serve branch, so serving works without aria2c installed.
    if (QStandardPaths::findExecutable(QStringLiteral("aria2c")).isEmpty()) {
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
    // Both records are copied now, before aria2c adds its own requests to them; taken later, the
    // same-addresses list and the floor would be too large.
    const QStringList shopAddresses = requestedAddresses(shopServer);
    const QStringList descriptionAddresses = requestedAddresses(descriptionServer);
    const QStringList harvestAddresses = shopAddresses + descriptionAddresses;

    QStringList pictures;
    for (const gstest::SiteItem &item : site.shopItems())
        for (const gstest::SitePicture &picture : item.pictures)
            pictures << picture.address;
    const double picturesSeconds =
        runAria2(aria2Input(work.path(), QStringLiteral("pictures.txt"), pictures),
                 work.filePath(QStringLiteral("aria-pictures")), home, exitCode);
    const int picturesFiles = countFiles(work.filePath(QStringLiteral("aria-pictures")));
    const double sameSeconds =
        runAria2(aria2Input(work.path(), QStringLiteral("all.txt"), harvestAddresses),
                 work.filePath(QStringLiteral("aria-all")), home, exitCode);
    const int sameFiles = countFiles(work.filePath(QStringLiteral("aria-all")));

    // The harvest's floor under the latency: the crawl's pages one after the other, then every
    // item's fetches (its page, its description script, its pictures) one after the other, with
    // kWorkers items at a time.
    const int items = int(site.shopItems().size());
    // Takes away the crawl's 21 pages (the typed address and 20 search pages) and shares the rest
    // among the items. With 2,421 requests this is 2,400 / 200 = 12: the item page, the
    // description script and 10 pictures. Integer division drops a few extra requests, such as one
    // for a redirect: 2,401 / 200 is still 12.
    const int itemFetches = int(harvestAddresses.size() - (kSearchPages + 1)) / items;
    // With 12 fetches an item this is 0.030 s x (21 + 40 x 12) = 15.03 s. The division is done in
    // double so that ceil can count a last, partly filled round of items as a whole one. Transfer
    // time is not included.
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
    // A ratio below 1 means that the CLI was faster. For a floor of 15.03 s, the 1.05 target
    // allows about 15.78 s.
    const double picturesRatio = cliSeconds / picturesSeconds;
    const double sameRatio = cliSeconds / sameSeconds;
    const double floorRatio = cliSeconds / floorSeconds;
    std::printf("cli / aria2 pictures only:  %.3f  (target <= %.2f: %s)\n", picturesRatio, kTargetPicturesRatio,
                verdict(picturesRatio <= kTargetPicturesRatio));
    std::printf("cli / aria2 same addresses: %.3f  (target <= %.2f: %s)\n", sameRatio, kTargetSameAddressesRatio,
                verdict(sameRatio <= kTargetSameAddressesRatio));
    std::printf("cli / floor:                %.3f  (target <= %.2f: %s)\n", floorRatio, kTargetFloorRatio,
                verdict(floorRatio <= kTargetFloorRatio));
    // Missed targets appear only in the printed verdicts; they do not change the exit status.
    return 0;
}
