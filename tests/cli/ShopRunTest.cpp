// gleanshot-cli against the generated shop served by nginx on loopback: list in its three
// formats and modes, a download that writes the same files as a run through the core's download
// pool, --only, --skip-existing on a re-run, and the report.
#include "CliProcess.h"

#include "support/FixedDownloadContext.h"
#include "support/IsolatedHome.h"
#include "support/NginxServer.h"
#include "support/RecordingStatusMonitor.h"
#include "support/ShopSite.h"

#include "gleanshot/core/AppSettings.h"
#include "gleanshot/core/SettingsStore.h"
#include "gleanshot/harvest/ItemProcessor.h"
#include "gleanshot/harvest/PictureNaming.h"
#include "gleanshot/tasks/DownloadTask.h"
#include "gleanshot/tasks/IItemProcessing.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the command-line program as a child process and checks its output, its saved files and its
// report against the ShopSite object that generated the shop, so expected values come from the
// generator and not from a second parse. Each test gets a new work folder that holds the site, the
// CLI's output folder, the report and, for one test, a reference run. That reference comes from
// CoreRun, which puts DownloadTasks through the core's processItem inside the test process. What
// was fetched is read from nginx's request log, what was written from a map of path to bytes;
// comparing two such maps compares two whole runs.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as this marker and not as empty bytes, so a picture that
    // is gone does not pass for one that was saved empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file below a folder, relative to it, with its bytes.
QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Hidden and system entries are listed too, so a dot file left behind by a run shows up in the
    // comparison. Folders themselves are not listed: an album folder without files leaves no trace
    // in the map.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Relative keys let two runs under different roots be compared. The iterator promises no
        // order; the map sorts by path, so keys() of equal trees are equal lists.
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

// One CSV record per line; fields may be quoted with doubled quotes inside.
QStringList csvFields(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // Must be tested before the plain quote below, or a doubled quote would close and reopen
        // the field and the quote itself would be lost. The line "a ""b"", c",d gives two fields:
        // a "b", c and then d, because the comma inside the quotes is taken as text.
        if (quoted && c == '"' && i + 1 < line.size() && line.at(i + 1) == '"') {
            field += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no comma after it, so it is added here, even when empty: "a," gives two
    // fields, and an empty line gives one empty field.
    fields << field;
    return fields;
}

// The window's way of running the chosen rows: DownloadTasks, each calling the view's item
// processing, which is the core's processItem.
class CoreRun : public IItemProcessing
{
public:
    // The context is kept by reference and must outlive this object; the description host is kept
    // as a copy of its own.
    CoreRun(FixedDownloadContext &context, QString descriptionHost)
        : m_context(context), m_descriptionHost(std::move(descriptionHost))
    {
    }
    // Adds the three things a task does not carry: context, status monitor and description host.
    // The leading :: is needed because this method hides the free function of the same name.
    void processItem(qint32 listPosition, QString itemAddress, QString itemName, QString runDirectory) override
    {
        ::processItem(listPosition, itemAddress, itemName, runDirectory, m_context, m_monitor, m_descriptionHost);
        // Counted once the core call has returned, so ended() tells how many rows ran to their
        // end, not how many succeeded.
        m_ended.fetch_add(1);
    }
    int ended() const { return m_ended.load(); }

private:
    FixedDownloadContext &m_context;
    RecordingStatusMonitor m_monitor;
    QString m_descriptionHost;
    std::atomic<int> m_ended{0};
};

class ShopRunTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        // The order of the steps matters: the server object comes first because the site writes
        // the server's two host names into its addresses, and the server is started last, on a
        // site that is already on disk.
        m_server = std::make_unique<gstest::NginxServer>(m_work.filePath(QStringLiteral("nginx")));
        GS_SKIP_WITHOUT_NGINX(*m_server);
        // Seeded blobs instead of drawn pictures: names follow the addresses, not the contents, and
        // drawing would run Qt's image threads, which ThreadSanitizer cannot follow.
        gstest::ShopSiteOptions options;
        options.pictureBytes = 6000;
        m_site = std::make_unique<gstest::ShopSite>(m_work.filePath(QStringLiteral("site")), m_server->shopHost(),
                                                    m_server->descriptionHost(), options);
        ASSERT_TRUE(m_site->write()) << m_site->errorText().toStdString();
        ASSERT_TRUE(m_server->start(*m_site)) << m_server->failureReason().toStdString();
    }

    QString out() const { return m_work.filePath(QStringLiteral("cli")); }
    // The CLI makes a folder named after the shop host below --out; the report test checks that
    // the report names this same folder.
    QString runFolder() const { return out() + QLatin1Char('/') + m_site->shopHost(); }
    // Lies beside the output folder, not in it, so the report never counts among the files of a
    // run. Each run gets the same path, so a test reads the report of the latest run.
    QString reportPath() const { return m_work.filePath(QStringLiteral("report.json")); }

    // Every call uses the same output folder, which is what lets a second call in one test find
    // the files of the first.
    CliResult download(const QStringList &more = {})
    {
        return CliProcess::run(m_home.path(), QStringList{"download", m_site->shopAddress(), "--out", out(),
                                                          "--description-host", m_site->descriptionHost(),
                                                          "--report", reportPath()}
                                                  + more);
    }

    // The picture requests nginx has logged so far.
    int pictureRequests() const
    {
        // A running total since the server started, so tests compare it before and after a run.
        // The path must stand between blanks, which keeps a longer path that merely begins with a
        // picture's path from counting. A line counts once for each picture with its path, so the
        // total is exact only while picture paths differ.
        int count = 0;
        for (const QString &line : m_server->loggedRequests())
            for (const gstest::SiteItem &item : m_site->items())
                for (const gstest::SitePicture &picture : item.pictures)
                    count += line.contains(QStringLiteral(" GET ") + QUrl(picture.address).path() + QStringLiteral(" "));
        return count;
    }

    // Declared first and so destroyed last: the folder is removed only after the site and server
    // objects that use it are gone.
    QTemporaryDir m_work;
    QTemporaryDir m_home;
    std::unique_ptr<gstest::NginxServer> m_server;
    std::unique_ptr<gstest::ShopSite> m_site;
};

TEST_F(ShopRunTest, ListPrintsTheShopInEveryFormat)
{
    const QList<gstest::SiteItem> items = m_site->shopItems();
    // Pins the shop to several search pages, so the checks below cover order and numbering across
    // page borders and not just within one page.
    ASSERT_EQ(m_site->options().searchPages, 3);

    const CliResult json = CliProcess::run(m_home.path(), {"list", m_site->shopAddress(), "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    // Trimming removes the final line break, which would otherwise add an empty last element and
    // upset the count.
    const QList<QByteArray> lines = json.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(lines.at(i), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << lines.at(i).toStdString();
        // QJsonObject returns its keys sorted, so this checks which keys there are, not the order
        // in which they were printed.
        EXPECT_EQ(object.keys(), (QStringList{"itemAddress", "name", "pictureAddress", "position"}));
        EXPECT_EQ(object["position"].toInt(), i + 1);
        EXPECT_EQ(object["name"].toString(), items.at(i).name);
        EXPECT_EQ(object["itemAddress"].toString(), items.at(i).itemAddress);
        EXPECT_EQ(object["pictureAddress"].toString(), items.at(i).thumbnailAddress);
    }

    const CliResult csv = CliProcess::run(m_home.path(), {"list", m_site->shopAddress(), "--csv"});
    ASSERT_EQ(csv.exitCode, 0);
    const QStringList rows = QString::fromUtf8(csv.out).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One row more than items, for the header; item i is therefore in row i + 1, which also
    // happens to be its printed position.
    ASSERT_EQ(rows.size(), items.size() + 1);
    EXPECT_EQ(rows.at(0), QStringLiteral("position,name,item_address,picture_address"));
    for (qsizetype i = 0; i < items.size(); ++i)
        EXPECT_EQ(csvFields(rows.at(i + 1)), (QStringList{QString::number(i + 1), items.at(i).name,
                                                          items.at(i).itemAddress, items.at(i).thumbnailAddress}));

    const CliResult text = CliProcess::run(m_home.path(), {"list", m_site->shopAddress()});
    ASSERT_EQ(text.exitCode, 0);
    const QStringList textLines = QString::fromUtf8(text.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(textLines.size(), items.size());
    // Positions count from 1, so the line at index 3 carries a 4.
    EXPECT_EQ(textLines.at(3), QStringList({"4", items.at(3).name, items.at(3).itemAddress, items.at(3).thumbnailAddress})
                                   .join('\t'));
    // The summary goes to the error stream; the line count above has already shown that standard
    // output holds items alone.
    EXPECT_TRUE(text.lastErrorLine().contains(QStringLiteral("%1 items listed").arg(items.size())));
}

TEST_F(ShopRunTest, ListFollowsTheCategoryAndItemModes)
{
    const CliResult category = CliProcess::run(m_home.path(), {"list", m_site->categoryAddress(), "--mode", "category", "--json"});
    ASSERT_EQ(category.exitCode, 0) << category.err.toStdString();
    const QList<gstest::SiteItem> expected = m_site->categoryItems();
    const QList<QByteArray> lines = category.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), expected.size());
    // With the count equal, a matching last name shows that the crawl reached the end of the last
    // page.
    EXPECT_EQ(QJsonDocument::fromJson(lines.last()).object()["name"].toString(), expected.last().name);

    const gstest::SiteItem &first = m_site->items().at(0);
    const CliResult item = CliProcess::run(m_home.path(), {"list", first.itemAddress, "--mode", "item", "--json"});
    ASSERT_EQ(item.exitCode, 0) << item.err.toStdString();
    const QJsonObject object = QJsonDocument::fromJson(item.out.trimmed()).object();
    // In item mode the name comes from the item page's title, which the site keeps apart from the
    // name shown in the listing.
    EXPECT_EQ(object["name"].toString(), first.pageTitle);
    EXPECT_EQ(object["itemAddress"].toString(), first.itemAddress);

    // The members pages answer 403 without the login cookie: no items, nothing done.
    const CliResult members = CliProcess::run(m_home.path(), {"list", m_site->membersAddress(), "--mode", "category"});
    EXPECT_EQ(members.exitCode, 3);
    EXPECT_TRUE(members.out.isEmpty());
}

// The naming settings come from the settings file; with them the CLI's run folder holds exactly
// what DownloadTasks on a download pool make through the core's item processing, byte for byte
// and name for name.
TEST_F(ShopRunTest, DownloadWritesTheSameFilesAsTheCoreRun)
{
    AppSettings settings;
    // The codes are filled in per item, as the spot check at the end shows: for row 5, "?9_"
    // becomes "0005_", and "_?6of?7" becomes "_10of12", with ten rows chosen out of twelve.
    gleanshot::settings_field::store(settings.albumNamePrefix, QStringLiteral("?9_"));
    gleanshot::settings_field::store(settings.albumNameSuffix, QStringLiteral("_?6of?7"));
    gleanshot::settings_field::store(settings.fileNamePrefix, QStringLiteral("?3-?2-"));
    settings.fileNameBase = 3;
    // Applies to the picture's own name but not to the prefix: the spot check expects the dashes
    // of "?3-?2-" to stay while those in the stem turn into "+".
    gleanshot::settings_field::store(settings.replaceFrom, QStringLiteral("-"));
    gleanshot::settings_field::store(settings.replaceTo, QStringLiteral("+"));
    const QString settingsFile = m_work.filePath(QStringLiteral("naming.cfg"));
    {
        QFile file(settingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The settings file is the plain memory image of the record, so writer and reader must
        // agree on its layout. The enclosing block closes the file, and so flushes it, before the
        // CLI is started.
        file.write(reinterpret_cast<const char *>(&settings), sizeof settings);
    }
    const QByteArray settingsBefore = readFile(settingsFile);

    const CliResult result = download({"--settings", settingsFile, "--only", "1-3,5,7-12", "--workers", "3"});
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(readFile(settingsFile), settingsBefore) << "the settings file is only read";

    // The same rows through the core, as the window's run makes them.
    const QList<gstest::SiteItem> items = m_site->shopItems();
    // Must list the same rows as --only above: 1-3, 5 and 7-12 make 3 + 1 + 6 = 10, with rows 4
    // and 6 left out.
    const QList<int> chosen{1, 2, 3, 5, 7, 8, 9, 10, 11, 12};
    const QString coreRun = m_work.filePath(QStringLiteral("core/") + m_site->shopHost());
    ASSERT_TRUE(QDir().mkpath(coreRun));
    // processItem takes no settings argument, so they reach the core through this process-wide
    // store and must be in place before the first task runs.
    SettingsStore::instance().update([&](AppSettings &record) { record = settings; });
    // Both counts must equal those of the CLI run, since they become part of the album names.
    FixedDownloadContext context(m_site->shopHost(), int(items.size()), int(chosen.size()));
    CoreRun core(context, m_site->descriptionHost());
    // The tasks run one after the other on this thread: the pool only adds concurrency, and
    // ThreadSanitizer cannot follow new threads in a process that has forked (nginx, the CLI).
    for (int position : chosen) {
        DownloadTask task;
        task.setItemIndex(position);
        task.setItemAddress(items.at(position - 1).itemAddress);
        task.setItemName(items.at(position - 1).name);
        task.setDownloadDir(coreRun);
        task.setView(&core);
        task.run();
    }
    // Drops the settings so that they do not carry over into later tests in this process. No
    // ASSERT stands between the update and this line, as a failing one would return early and
    // leave them set.
    SettingsStore::destroyInstance();
    ASSERT_EQ(core.ended(), chosen.size());

    const QMap<QString, QByteArray> cliFiles = filesBelow(runFolder());
    const QMap<QString, QByteArray> coreFiles = filesBelow(coreRun);
    // Names are compared first because a difference there prints readably; the whole maps go
    // through EXPECT_TRUE, which keeps picture bytes out of the failure message.
    EXPECT_EQ(cliFiles.keys(), coreFiles.keys());
    EXPECT_TRUE(cliFiles == coreFiles);
    int pictures = 0;
    for (int position : chosen)
        pictures += int(items.at(position - 1).pictures.size());
    // Two empty runs would also be equal, so the number of files is checked against the site. It
    // also shows that no two pictures ended up under one name.
    EXPECT_EQ(cliFiles.size(), pictures);

    // Spot check against the site: the fourth listed item is left out, the fifth is named by
    // its position and the counts, its pictures by their own names.
    const gstest::SiteItem &fifth = items.at(4);
    const QString album = QStringLiteral("0005_") + sanitizeName(fifth.name) + QStringLiteral("_10of12");
    EXPECT_FALSE(QDir(runFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).join('|').startsWith(QStringLiteral("0004_")));
    const gstest::SitePicture &main = fifth.pictures.first();
    const QString stem = QFileInfo(QUrl(main.address).path()).completeBaseName().replace('-', '+');
    EXPECT_EQ(readFile(runFolder() + QLatin1Char('/') + album + QStringLiteral("/6-1-") + stem + QLatin1Char('.')
                       + main.file.right(3)),
              readFile(m_site->root() + QLatin1Char('/') + main.file));
    EXPECT_EQ(QDir(runFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), chosen.size());
}

// A second run with --skip-existing fetches no picture; a deleted picture is fetched again, and
// only it.
TEST_F(ShopRunTest, SkipExistingFetchesOnlyWhatIsMissing)
{
    const CliResult first = download({"--only", "1-4"});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QMap<QString, QByteArray> saved = filesBelow(runFolder());
    const int picturesFirst = pictureRequests();
    // One request per saved file makes the logged count a usable baseline for the two runs that
    // follow.
    ASSERT_EQ(saved.size(), picturesFirst);

    const CliResult second = download({"--only", "1-4", "--skip-existing"});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(pictureRequests(), picturesFirst) << "no picture asked for again";
    const QJsonObject report = QJsonDocument::fromJson(readFile(reportPath())).object();
    EXPECT_EQ(report["summary"]["picturesSkipped"].toInt(), saved.size());
    EXPECT_EQ(report["summary"]["picturesSaved"].toInt(), 0);
    EXPECT_EQ(report["items"][0]["pictures"][0]["result"].toString(), QStringLiteral("already there"));
    EXPECT_TRUE(second.lastErrorLine().contains(QStringLiteral("0 pictures saved, %1 skipped").arg(saved.size())));

    const QString deleted = runFolder() + QLatin1Char('/') + saved.firstKey();
    ASSERT_TRUE(QFile::remove(deleted));
    const CliResult third = download({"--only", "1-4", "--skip-existing"});
    ASSERT_EQ(third.exitCode, 0) << third.err.toStdString();
    // The total grows by one over all three runs, so the third run asked for the deleted picture
    // and for no other.
    EXPECT_EQ(pictureRequests(), picturesFirst + 1);
    // Comparing names and bytes shows that the picture came back under its old name and that its
    // neighbours were left unchanged.
    EXPECT_EQ(filesBelow(runFolder()), saved);
}

// The report lists every chosen item with its pictures, addresses, files and sizes.
TEST_F(ShopRunTest, ReportDescribesEveryItemAndPicture)
{
    const CliResult result = download({"--only", "2,5"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(readFile(reportPath())).object();
    EXPECT_EQ(report["runFolder"].toString(), runFolder());
    // Counts the albums listed in the shop, not the two chosen with --only.
    EXPECT_EQ(report["totalAlbums"].toInt(), 12);
    const QJsonArray items = report["items"].toArray();
    ASSERT_EQ(items.size(), 2);
    const int positions[] = {2, 5};
    const QList<gstest::SiteItem> shop = m_site->shopItems();
    for (int i = 0; i < 2; ++i) {
        const gstest::SiteItem &site = shop.at(positions[i] - 1);
        const QJsonObject item = items[i].toObject();
        EXPECT_EQ(item["position"].toInt(), positions[i]);
        EXPECT_EQ(item["name"].toString(), site.name);
        EXPECT_EQ(item["state"].toString(), QStringLiteral("done"));
        EXPECT_EQ(item["pageStatus"].toInt(), 200);
        const QJsonArray pictures = item["pictures"].toArray();
        // An ASSERT, because the loop below uses the same index for the site's list and would run
        // past its end if the report held more pictures.
        ASSERT_EQ(pictures.size(), site.pictures.size());
        for (qsizetype p = 0; p < pictures.size(); ++p) {
            const QJsonObject picture = pictures[p].toObject();
            // The expected bytes are read from the file nginx serves, and both the reported size
            // and the saved file are held against them.
            const QByteArray bytes = readFile(m_site->root() + QLatin1Char('/') + site.pictures.at(p).file);
            EXPECT_EQ(picture["address"].toString(), site.pictures.at(p).address);
            EXPECT_EQ(picture["bytes"].toInteger(), bytes.size());
            EXPECT_EQ(readFile(picture["file"].toString()), bytes);
        }
    }
    EXPECT_EQ(report["summary"]["itemsFailed"].toInt(), 0);
}

} // namespace
