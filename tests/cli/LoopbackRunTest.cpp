// gleanshot-cli against the in-process loopback server: retries of refused and unavailable
// pictures, cookies per host, Ctrl+C in the middle of a run.
#include "CliProcess.h"
#include "LoopbackShop.h"

#include "support/LoopbackWorkFolder.h"

#include "gleanshot/core/AppSettings.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

namespace {

// The marker keeps a file that cannot be opened apart from an empty one and shows up in the
// failure message of a comparison.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A missing or broken report gives an empty object, whose lookups yield 0, false or an empty
// string instead of stopping the test.
QJsonObject readReport(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

// Gives each test a loopback server, a work folder and a separate home for the child, so that no
// run sees the settings of the user or of another test.
class LoopbackRunTest : public LoopbackWorkFolderTest
{
protected:
    LoopbackRunTest() : LoopbackWorkFolderTest(QStringLiteral("out")) {}

    void SetUp() override
    {
        LoopbackWorkFolderTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
    }

    // A complete download call against the test server, with the report requested; options in
    // `more` are appended at the end.
    QStringList downloadArguments(const QStringList &more = {}) const
    {
        return QStringList{QStringLiteral("download"), clishop::listAddress(m_server),
                           QStringLiteral("--mode"), QStringLiteral("category"),
                           QStringLiteral("--out"), outputFolder(),
                           QStringLiteral("--description-host"), m_server.host(),
                           QStringLiteral("--report"), reportPath()}
               + more;
    }
    QString reportPath() const { return m_work.filePath(QStringLiteral("report.json")); }
    // The album folder of the first item under the default naming.
    QString firstAlbum() const
    {
        // The album name is the item's position directly followed by its name, below a folder
        // named after the host.
        return outputFolder() + QLatin1Char('/') + m_server.host() + QStringLiteral("/1") + shoppages::itemName(1, 1);
    }

    QTemporaryDir m_home;
};

// A picture answered 503 twice is fetched a third time after growing pauses and saved; the
// server's log shows the three requests.
TEST_F(LoopbackRunTest, RetriesFetchAgainAfterTwoRefusals)
{
    clishop::serveShop(m_server, 1, 1);
    const QByteArray flaky = itempages::kTypicalPictures[1].path;
    // Has to follow serveShop, which sets up the normal answers; this one then takes the place of
    // the picture's own.
    m_server.on(flaky, gstest::Answer::status(503, {{"Content-Type", "text/html"}}, "busy"));

    CliProcess cli(m_home.path());
    QElapsedTimer clock;
    clock.start();
    cli.start(downloadArguments({"--retries", "3", "--retry-pause", "300"}));
    auto flakyRequests = [&] {
        const auto targets = m_server.targets();
        return int(std::count(targets.begin(), targets.end(), flaky));
    };
    // The second pause lasts 600 ms: the answer is changed well inside it.
    for (QDeadlineTimer deadline(20000); flakyRequests() < 2 && !deadline.hasExpired();)
        QThread::msleep(2);
    // Checks both that the loop did not end by its deadline and that no third request slipped in
    // before the answer is changed.
    ASSERT_EQ(flakyRequests(), 2);
    m_server.on(flaky, gstest::Answer::ok(clishop::pictureBytes(flaky), "image/jpeg"));
    const CliResult result = cli.finish();

    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(flakyRequests(), 3);
    // The pause doubles: 300 ms before the second request, 600 ms before the third, 900 ms
    // together. Only a lower bound is checked, since the clock also covers the child's start and
    // the other pictures.
    EXPECT_GE(clock.elapsed(), 300 + 600);
    // File names count from 1 and the table from 0, so entry 1 is the file that begins with 2.
    EXPECT_EQ(readFile(firstAlbum() + QStringLiteral("/2细节描述图.jpg")), clishop::pictureBytes(flaky));
    const QJsonArray pictures = readReport(reportPath())["items"][0]["pictures"].toArray();
    ASSERT_EQ(pictures.size(), 6);
    // Attempts include the first fetch: two refusals and one success make 3, while the undisturbed
    // picture beside it needs 1.
    EXPECT_EQ(pictures[1]["attempts"].toInt(), 3);
    EXPECT_EQ(pictures[1]["result"].toString(), QStringLiteral("saved"));
    EXPECT_EQ(pictures[0]["attempts"].toInt(), 1);
}

// Without --retries a refusal is given up at once as the window does; the picture counts as
// failed, leaves no file, and the run exits 1 with the failure in its report.
TEST_F(LoopbackRunTest, WithoutRetriesARefusedPictureFailsAtOnce)
{
    clishop::serveShop(m_server, 1, 1);
    const QByteArray flaky = itempages::kTypicalPictures[1].path;
    m_server.on(flaky, gstest::Answer::status(503, {{"Content-Type", "text/html"}}, "busy"));

    const CliResult result = CliProcess::run(m_home.path(), downloadArguments());
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    const auto targets = m_server.targets();
    // Counted in the server's log, so a silent second attempt would be noticed even if it failed
    // too.
    EXPECT_EQ(std::count(targets.begin(), targets.end(), flaky), 1);
    EXPECT_FALSE(QFile::exists(firstAlbum() + QStringLiteral("/2细节描述图.jpg")));
    // The neighbour is compared to show that one failure does not cost the album its other
    // pictures.
    EXPECT_EQ(readFile(firstAlbum() + QStringLiteral("/1主图.jpg")),
              clishop::pictureBytes(itempages::kTypicalPictures[0].path));

    const QJsonObject report = readReport(reportPath());
    EXPECT_EQ(report["exitCode"].toInt(), 1);
    // The item has six pictures: five saved and one failed.
    EXPECT_EQ(report["summary"]["picturesSaved"].toInt(), 5);
    EXPECT_EQ(report["summary"]["picturesFailed"].toInt(), 1);
    const QJsonObject failed = report["items"][0]["pictures"][1].toObject();
    EXPECT_EQ(failed["result"].toString(), QStringLiteral("failed"));
    EXPECT_EQ(failed["failure"].toString(), QStringLiteral("HTTP 503"));
    EXPECT_EQ(failed["file"].toString(), QString());
    EXPECT_TRUE(result.lastErrorLine().contains(QStringLiteral("5 pictures saved, 0 skipped, 1 failed")))
        << result.lastErrorLine().toStdString();
}

// A picture on a host where nothing listens: refused on every attempt, retried N times.
TEST_F(LoopbackRunTest, RefusedConnectionsAreRetriedThenGivenUp)
{
    clishop::serveShop(m_server, 1, 1);
    // Only the main picture's address is moved to the dead host; the item page and its other
    // pictures still come from the server.
    QString page = itempages::withHost(itempages::kTypicalItem, m_server.host());
    // Nothing listens on this loopback address (the test servers use other ranges).
    page.replace(m_server.host() + QStringLiteral("/bao/uploaded/i1/T1main.jpg"),
                 QStringLiteral("127.254.253.252/bao/uploaded/i1/T1main.jpg"));
    const QString item = shoppages::itemAddress(m_server.host(), 1, 1);
    m_server.on(item.mid(item.indexOf(QLatin1Char('/'), 7)).toLatin1(),
                gstest::Answer::ok(shoppages::gbk(page), "text/html; charset=gbk"));

    const CliResult result = CliProcess::run(m_home.path(), downloadArguments({"--retries", "2", "--retry-pause", "50"}));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    const QJsonObject main = readReport(reportPath())["items"][0]["pictures"][0].toObject();
    // One first attempt and two retries.
    EXPECT_EQ(main["attempts"].toInt(), 3);
    EXPECT_EQ(main["failure"].toString(), QStringLiteral("connection refused"));
    EXPECT_TRUE(result.err.contains("failed: http://127.254.253.252/bao/uploaded/i1/T1main.jpg (connection refused)"))
        << result.err.toStdString();
}

// The cookies of a cookies.txt go to the crawl's requests of the hosts they belong to only.
TEST_F(LoopbackRunTest, CookiesGoOnlyToMatchingHosts)
{
    // Listing page 1 links to page 2 on this second server, so a single crawl visits a host the
    // cookies belong to and one they do not.
    gstest::LoopbackHttpServer other;
    GS_SKIP_WITHOUT_SERVER(other);
    // Page 1 on the shop's server, page 2 on the other one.
    m_server.on("/list.htm?pageNo=1",
                gstest::Answer::ok(shoppages::gbk(shoppages::listingPage(
                                       m_server.host(), 1, 2, other.url(QStringLiteral("/list.htm?pageNo=2")))),
                                   "text/html; charset=gbk"));
    other.on("/list.htm?pageNo=2",
             gstest::Answer::ok(shoppages::gbk(shoppages::listingPage(other.host(), 2, 2, std::nullopt)),
                                "text/html; charset=gbk"));
    QFile cookies(m_work.filePath(QStringLiteral("cookies.txt")));
    ASSERT_TRUE(cookies.open(QIODevice::WriteOnly));
    const QByteArray shop = m_server.host().toLatin1();
    // Five cookies for the shop's host, of which two apply to /list.htm over http: login and page.
    // The others fail on one point each: nothere on its path, secure on the missing https, expired
    // on its time.
    cookies.write("# Netscape HTTP Cookie File\n" + shop + "\tFALSE\t/\tFALSE\t0\tlogin\tyes\n" + shop
                  + "\tFALSE\t/list.htm\tFALSE\t2000000000\tpage\tp1\n" + shop
                  + "\tFALSE\t/other\tFALSE\t0\tnothere\tx\n" + shop + "\tFALSE\t/\tTRUE\t0\tsecure\tx\n"
                  + shop + "\tFALSE\t/\tFALSE\t1000000000\texpired\tx\n");
    cookies.close();

    const CliResult result = CliProcess::run(
        m_home.path(), {"list", clishop::listAddress(m_server), "--mode", "category", "--cookies", cookies.fileName()});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Two pages with two items each, one line per item.
    EXPECT_EQ(QString::fromUtf8(result.out).split('\n', Qt::SkipEmptyParts).size(), 4);

    const auto shopRequests = m_server.requests();
    // One request per server shows that `list` reads the listing pages and fetches no item page or
    // picture.
    ASSERT_EQ(shopRequests.size(), 1u);
    // The longer path goes first, so page stands before login although the file has them the other
    // way round. The "; " after the last cookie is part of the expected header.
    EXPECT_TRUE(shopRequests[0].contains("\r\nCookie: page=p1; login=yes; \r\n")) << shopRequests[0].toStdString();
    const auto otherRequests = other.requests();
    ASSERT_EQ(otherRequests.size(), 1u);
    EXPECT_FALSE(otherRequests[0].contains("Cookie")) << otherRequests[0].toStdString();
}

// SIGINT while pictures are being fetched: the waiting items are dropped, the run ends with its
// summary and exit code 130, and every file in the run folder is a whole picture.
TEST_F(LoopbackRunTest, InterruptStopsCleanlyWithoutPartialFiles)
{
    constexpr int kItems = 12;
    // Twelve items of six pictures make 72 requests; the delay on each picture keeps the run going
    // long enough for the signal to arrive in the middle.
    clishop::serveShop(m_server, 1, kItems, /*pictureDelayMs=*/150);
    CliProcess cli(m_home.path());
    cli.start(downloadArguments({"--workers", "2"}));
    for (QDeadlineTimer deadline(20000); clishop::pictureRequests(m_server) < 3 && !deadline.hasExpired();)
        QThread::msleep(5);
    // Tells a reached count from an expired deadline; a signal sent before any picture was
    // requested would test something else.
    ASSERT_GE(clishop::pictureRequests(m_server), 3);
    ASSERT_EQ(::kill(pid_t(cli.pid()), SIGINT), 0);
    const CliResult result = cli.finish(20000);

    // finish() accepts a normal exit only, so the child must catch SIGINT and end by itself; being
    // killed by the signal would leave this false.
    ASSERT_TRUE(result.finished) << result.err.toStdString();
    // By shell custom 128 plus the signal number, and SIGINT is 2.
    EXPECT_EQ(result.exitCode, 130);
    EXPECT_TRUE(result.lastErrorLine().contains(QStringLiteral("stopped by a signal"))) << result.err.toStdString();
    EXPECT_LT(clishop::pictureRequests(m_server), kItems * 6);

    int pictures = 0;
    // Hidden and system entries are listed too, so a leftover temporary file with a leading dot
    // does not go unnoticed.
    QDirIterator it(outputFolder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        // Each file must bear the name of a known picture; its bytes are then compared with what
        // the server sent, which finds a picture cut short under its final name.
        const auto picture = std::find_if(std::begin(itempages::kTypicalPictures), std::end(itempages::kTypicalPictures),
                                          [&](const itempages::SavedPicture &p) { return name == QString::fromUtf8(p.fileName); });
        ASSERT_NE(picture, std::end(itempages::kTypicalPictures)) << "stray file " << path.toStdString();
        EXPECT_EQ(readFile(path), clishop::pictureBytes(picture->path)) << path.toStdString();
        ++pictures;
    }
    // Keeps the loop above from passing merely because the folder is empty.
    EXPECT_GE(pictures, 1);
    const QJsonObject report = readReport(reportPath());
    EXPECT_TRUE(report["interrupted"].toBool());
    // The report must agree with the disk: a picture dropped by the interrupt may not be counted
    // as saved.
    EXPECT_EQ(report["summary"]["picturesSaved"].toInt(), pictures);
    EXPECT_LT(report["summary"]["itemsDone"].toInt(), kItems);
    // Items cut short are "stopped", the waiting ones withdrawn "not run"; none counts as failed.
    QMap<QString, int> states;
    for (const QJsonValue &item : report["items"].toArray())
        ++states[item["state"].toString()];
    EXPECT_EQ(states.value("failed"), 0);
    EXPECT_GE(states.value("not run"), 1);
    // The three states add up to all twelve items, so none is missing from the report or in
    // another state.
    EXPECT_EQ(states.value("done") + states.value("stopped") + states.value("not run"), kItems);
    EXPECT_EQ(report["summary"]["itemsStopped"].toInt(), states.value("stopped"));
}

// Without --out and --settings the harvester shares the window program's settings file and
// download directory, and leaves the settings file as it was.
TEST_F(LoopbackRunTest, SettingsAndRunFolderAreTheWindowProgramsOwn)
{
    clishop::serveShop(m_server, 1, 2);
    const QString configured = m_work.filePath(QStringLiteral("configured"));
    AppSettings settings;
    gleanshot::settings_field::store(settings.downloadDir, configured);
    // For the second item the folder checked below begins with "A2-": "?3" has given way to the
    // position 2. The prefix also proves that the file was really read, as the default name would
    // begin with the bare number.
    gleanshot::settings_field::store(settings.albumNamePrefix, QStringLiteral("A?3-"));
    const QString settingsFile = m_home.filePath(QStringLiteral(".config/gleanshot/init.cfg"));
    // QFile creates the file but not the folders above it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile).path()));
    {
        QFile file(settingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The settings file is the raw memory image of AppSettings, so the test and the program
        // must be built with the same layout of that struct.
        file.write(reinterpret_cast<const char *>(&settings), sizeof settings);
    }
    const QByteArray before = readFile(settingsFile);
    // Written out instead of taken from downloadArguments(), which would add --out and so bypass
    // the configured directory.
    const QStringList arguments{"download", clishop::listAddress(m_server), "--mode", "category",
                                "--description-host", m_server.host()};
    // As in the window, a configured download directory that is missing is not made.
    CliResult result = CliProcess::run(m_home.path(), arguments);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.lastErrorLine(), QStringLiteral("gleanshot-cli: 目录%1/%2不存在或不可写").arg(configured, m_server.host()));
    // Only the configured directory is made here; the host folder below it is left to the program.
    ASSERT_TRUE(QDir().mkpath(configured));
    result = CliProcess::run(m_home.path(), arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Compared after both the failed and the successful run, byte for byte.
    EXPECT_EQ(readFile(settingsFile), before);
    EXPECT_EQ(readFile(configured + QLatin1Char('/') + m_server.host() + QStringLiteral("/A2-")
                       + shoppages::itemName(1, 2) + QStringLiteral("/1主图.jpg")),
              clishop::pictureBytes(itempages::kTypicalPictures[0].path));

    // No settings file: the default download directory of the window program.
    ASSERT_TRUE(QFile::remove(settingsFile));
    result = CliProcess::run(m_home.path(), arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // With the settings gone the prefix is gone as well: the album is "1" and the name again,
    // below Documents in the child's home.
    EXPECT_TRUE(QFileInfo(m_home.filePath(QStringLiteral("Documents/gleanshot/")) + m_server.host()
                          + QStringLiteral("/1") + shoppages::itemName(1, 1) + QStringLiteral("/6详细描述图.gif"))
                    .isFile());
    EXPECT_FALSE(QFile::exists(settingsFile)) << "the settings file is never written";
}

// Ctrl+C while the crawl waits for a page: nothing is downloaded, exit code 130.
TEST_F(LoopbackRunTest, InterruptDuringTheCrawlStopsBeforeAnyDownload)
{
    clishop::serveShop(m_server, 2, 2);
    // The five seconds leave a wide gap in which the crawl has page 1 but not page 2.
    m_server.on("/list.htm?pageNo=2", gstest::Answer::ok("<html></html>", "text/html").delayed(5000));
    CliProcess cli(m_home.path());
    cli.start(downloadArguments());
    // The second request is the one for page 2, so the signal arrives while its answer is still
    // held back.
    ASSERT_TRUE(m_server.waitForRequests(2, std::chrono::seconds(20)));
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(::kill(pid_t(cli.pid()), SIGINT), 0);
    const CliResult result = cli.finish(20000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 130);
    // The clock starts once the slow page has been requested, with nearly all of its 5000 ms still
    // to come; ending within 4000 is possible only if the wait is broken off.
    EXPECT_LT(clock.elapsed(), 4000) << "the crawl does not wait for the slow page";
    EXPECT_EQ(clishop::pictureRequests(m_server), 0);
    EXPECT_TRUE(allFiles().isEmpty()) << allFiles().join(' ').toStdString();
}

// grab saves every picture of a fetched page into a folder named after its address.
TEST_F(LoopbackRunTest, GrabSavesThePicturesOfAPage)
{
    // Mixes an upper-case tag with a relative address and a lower-case tag with an unquoted
    // attribute and an absolute address. "pics/one.jpg" is resolved against the page's folder and
    // becomes /shop/pics/one.jpg.
    m_server.on("/shop/page.htm", gstest::Answer::ok("<html><body><IMG src=\"pics/one.jpg\"> text "
                                                     "<img alt=x src=\"" + m_server.url("/two.png").toUtf8()
                                                     + "\"></body></html>", "text/html"));
    m_server.on("/shop/pics/one.jpg", gstest::Answer::ok("first picture", "image/jpeg"));
    m_server.on("/two.png", gstest::Answer::ok("second picture", "image/png"));
    const QString page = m_server.url(QStringLiteral("/shop/page.htm"));
    const CliResult result = CliProcess::run(m_home.path(), {"grab", page, "--out", outputFolder()});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The slashes of /shop/page.htm turn into dashes, which keeps the name a single folder.
    const QString folder = outputFolder() + QLatin1Char('/') + m_server.host() + QStringLiteral("-shop-page.htm");
    EXPECT_EQ(readFile(folder + QStringLiteral("/one.jpg")), QByteArray("first picture"));
    EXPECT_EQ(readFile(folder + QStringLiteral("/two.png")), QByteArray("second picture"));
    EXPECT_EQ(allFiles().size(), 2);
    EXPECT_TRUE(result.lastErrorLine().contains(QStringLiteral("2 pictures on the page, 2 files")));

    const CliResult missing = CliProcess::run(m_home.path(), {"grab", m_server.url("/nothing.htm"), "--out", outputFolder()});
    // A page that cannot be fetched ends with 3, unlike the 1 of a run in which single pictures
    // failed.
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_TRUE(missing.lastErrorLine().contains(QStringLiteral("HTTP 404"))) << missing.err.toStdString();
}

} // namespace
