/*
 * Puts a generated shop on loopback servers and times programs that fetch from them. serveShop
 * loads the site's files into the servers' routes, so the site must already be written to disk.
 * Once a harvest has run, requestedAddresses turns the targets the servers recorded into a list
 * that runAria2 can replay through an input file and timedRun. That list has to be taken before
 * aria2c starts, because aria2c asks the same servers. The other functions supply figures for the
 * report: loopback speed, file counts and peak memory.
 */
#include "ShopRace.h"

#include "gleanshot/http/HttpClient.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace gsbench {

namespace {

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

// A file that cannot be opened gives an empty array, the same as an empty file, so its route still
// answers, with no body.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void serveFolder(gstest::LoopbackHttpServer &server, const QString &root, int latencyMs)
{
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        // The body is read here, once, so disk reads are not part of a timed answer. A file at
        // root/item/i3.htm becomes the route "/item/i3.htm".
        server.on(QByteArray("/") + relative.toUtf8(),
                  gstest::Answer::ok(readFile(path), contentTypeOf(path)).delayed(latencyMs));
    }
}

QString aria2Input(const QString &folder, const QStringList &addresses)
{
    // The list lies beside the download folder, not in it, so countFiles on that folder does not
    // count it.
    const QString path = folder + QStringLiteral(".txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // The indented out= line belongs to the address above it. Numbering by position gives 0.bin,
    // 1.bin and so on, so addresses that share a file name, or repeat, do not overwrite each
    // other.
    for (qsizetype i = 0; i < addresses.size(); ++i)
        file.write(addresses.at(i).toUtf8() + "\n  out=" + QByteArray::number(i) + ".bin\n");
    return path;
}

} // namespace

void serveShop(gstest::LoopbackHttpServer &shop, gstest::LoopbackHttpServer &description,
               const gstest::ShopSite &site, int latencyMs)
{
    serveFolder(shop, site.shopRoot(), latencyMs);
    serveFolder(description, site.descriptionRoot(), latencyMs);
    const auto page = [&](const QString &file) {
        return gstest::Answer::ok(readFile(site.shopRoot() + QLatin1Char('/') + file), "text/html; charset=gbk")
            .delayed(latencyMs);
    };
    const QByteArray search = "/search.htm?search=y&v=1";
    // The search address without a page number gives the same page as pageNo=1.
    shop.on(search, page(QStringLiteral("search-1.htm")));
    for (int number = 1; number <= site.options().searchPages; ++number)
        shop.on(search + "&pageNo=" + QByteArray::number(number), page(QStringLiteral("search-%1.htm").arg(number)));
    shop.on(site.redirectPath().toUtf8(), gstest::Answer::redirect(site.redirectTarget().toUtf8()).delayed(latencyMs));
}

QStringList requestedAddresses(const gstest::LoopbackHttpServer &server)
{
    QStringList addresses;
    for (const QByteArray &target : server.targets())
        addresses << server.url(QString::fromUtf8(target));
    return addresses;
}

QStringList pictureAddresses(const gstest::ShopSite &site)
{
    QStringList pictures;
    for (const gstest::SiteItem &item : site.shopItems())
        for (const gstest::SitePicture &picture : item.pictures)
            pictures << picture.address;
    return pictures;
}

double timedRun(const QString &program, const QStringList &arguments, const QString &home, int &exitCode)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A home of its own keeps the user's configuration files from changing how the program runs.
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    // Started before the process, so launching the program counts as part of its time.
    clock.start();
    process.start(program, arguments);
    // The limits are 10 seconds to start and 600 seconds to finish. A program that ends with a
    // nonzero code still returns its time, so callers must look at exitCode as well.
    if (!process.waitForStarted(10000) || !process.waitForFinished(600000)) {
        exitCode = -1;
        return -1;
    }
    exitCode = process.exitCode();
    return double(clock.nsecsElapsed()) / 1e9;
}

bool hasAria2()
{
    return !QStandardPaths::findExecutable(QStringLiteral("aria2c")).isEmpty();
}

double runAria2(const QStringList &addresses, const QString &folder, const QString &home, int workers,
                int &exitCode)
{
    return timedRun(QStringLiteral("aria2c"),
                    {QStringLiteral("-j%1").arg(workers), QStringLiteral("-q"), QStringLiteral("--allow-overwrite=true"),
                     QStringLiteral("--auto-file-renaming=false"), QStringLiteral("--file-allocation=none"),
                     QStringLiteral("-d"), folder, QStringLiteral("-i"), aria2Input(folder, addresses)},
                    home, exitCode);
}

double loopbackBytesPerSecond(gstest::LoopbackHttpServer &server)
{
    QByteArray big(16 * 1024 * 1024, Qt::Uninitialized);
    quint32 state = 12345;
    for (char &byte : big) {
        // The quint32 arithmetic wraps, and the fixed seed gives the same bytes on each run. The
        // top byte is taken because the low bits of such a generator repeat after short periods.
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    // The probe answers without the latency, so only the transfer is measured. Its requests land
    // in the server's record, and a caller that replays the record has to remove them.
    server.on("/probe.bin", gstest::Answer::ok(big, "application/octet-stream"));
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        HttpClient client;
        QElapsedTimer clock;
        clock.start();
        client.fetch(server.url(QStringLiteral("/probe.bin")), 1);
        best = std::max(best, big.size() / (double(clock.nsecsElapsed()) / 1e9));
    }
    return best;
}

int countFiles(const QString &folder)
{
    int count = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++count;
    return count;
}

double peakResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The value is in kB after the six characters of the label: "VmHWM:  204800 kB" gives 204800 /
    // 1024 = 200 MB.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

const char *verdict(bool met)
{
    return met ? "met" : "NOT met";
}

} // namespace gsbench
