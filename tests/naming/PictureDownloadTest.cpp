// Album folders on disk and pictures fetched from a loopback server and written into them.
#include "gleanshot/core/AppSettings.h"
#include "gleanshot/core/SettingsStore.h"
#include "support/FixedDownloadContext.h"
#include "gleanshot/harvest/PictureDownload.h"
#include "gleanshot/harvest/PictureNaming.h"
#include "support/IsolatedHome.h"
#include "support/LoopbackHttpServer.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <thread>
#include <vector>

using gstest::Answer;
using gstest::LoopbackHttpServer;

namespace {

// Runs makeAlbumFolder and downloadPicture against real folders and a loopback server, and judges
// them by what is on disk afterwards. The fixture gives each test its own server, temporary root
// and settings; a test registers answers, adjusts settings where needed, downloads, and compares
// the bytes of a file or the listing below a folder. The listing matters as much as the bytes,
// since it also reveals files that should not be there. The last test does without the fixture and
// takes its settings from the SettingsStore singleton.
QByteArray pictureBytes(const char *format, QRgb colour, int width = 5, int height = 3)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A file that cannot be opened gives an empty array, just like an empty file. Comparing with
// non-empty bytes therefore also proves that the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file and folder below root, relative to it.
QStringList everythingBelow(const QString &root)
{
    QStringList found;
    // Hidden and system entries are listed too, so a dot-named leftover cannot go unnoticed.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order; sorting makes the result comparable with a literal list.
    found.sort();
    return found;
}

class PictureDownloadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The run folder lies one level below the temporary root, so a path that climbs out of it
        // by one step still lands where everythingBelow(root.path()) sees it. If this assertion
        // fails, the test body does not run.
        ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("run")));
        runFolder = root.path() + QStringLiteral("/run");
    }

    // The kind number travels in the entry, while the kind name that shows up in the file name is
    // passed to download() separately; a test for another kind has to give both.
    PictureEntry entryFor(const QString &path, const QString &albumFolder, qint32 kind = 0)
    {
        return PictureEntry{server.url(path), QStringLiteral("连衣裙"), albumFolder, kind};
    }
    // Hands over the fixture's settings, so these downloads follow what the test stored and not
    // the process-wide store. WorkersDownloadAtTheSameTime calls it from several threads at once,
    // so it must not change fixture members.
    void download(int number, const PictureEntry &entry, const QString &kindName = QStringLiteral("主图"))
    {
        downloadPicture(number, context, 4, entry.albumName, kindName, entry, settings);
    }

    // Declared first, so it is in place before the other members are built and is destroyed after
    // them.
    IsolatedHome home;
    LoopbackHttpServer server;
    QTemporaryDir root;
    QString runFolder;
    FixedDownloadContext context{QStringLiteral("shop123.example.com"), 10, 6};
    AppSettings settings;
};

} // namespace

TEST_F(PictureDownloadTest, AlbumFolderIsMadeInsideTheRunFolder)
{
    // Position 3 goes before the name under the default settings; the counts 10 and 6 do not show
    // up in it.
    const QString album = makeAlbumFolder(runFolder, QStringLiteral("连衣裙"), 3, 10, 6, settings);
    EXPECT_EQ(album, runFolder + QStringLiteral("/3连衣裙"));
    EXPECT_TRUE(QFileInfo(album).isDir());
    // made again: nothing changes
    EXPECT_EQ(makeAlbumFolder(runFolder, QStringLiteral("连衣裙"), 3, 10, 6, settings), album);
    EXPECT_EQ(everythingBelow(root.path()), (QStringList{"run", "run/3连衣裙"}));
}

TEST_F(PictureDownloadTest, MissingRunFolderIsNotCreated)
{
    const QString missingRun = root.path() + QStringLiteral("/no-run");
    const QString album = makeAlbumFolder(missingRun, QStringLiteral("a"), 1, 1, 1, settings);
    // The path comes back although nothing was created, so a caller cannot take a returned path as
    // proof that the folder exists.
    EXPECT_EQ(album, missingRun + QStringLiteral("/1a"));
    EXPECT_FALSE(QFileInfo::exists(missingRun));
}

TEST_F(PictureDownloadTest, PicturesAreWrittenUnderTheirNames)
{
    GS_SKIP_WITHOUT_SERVER(server);
    const QByteArray jpeg = pictureBytes("JPG", qRgb(200, 10, 10));
    const QByteArray png = pictureBytes("PNG", qRgb(10, 200, 10));
    server.on("/i/main.jpg", Answer::ok(jpeg, "image/jpeg"));
    // The address has no extension, so the .png of the file can only come from the content type.
    server.on("/i/detail", Answer::ok(png, "image/png"));
    const QString album = makeAlbumFolder(runFolder, QStringLiteral("连衣裙"), 3, 10, 6, settings);

    download(1, entryFor(QStringLiteral("/i/main.jpg"), album));
    download(2, entryFor(QStringLiteral("/i/detail"), album, 1), QStringLiteral("细节描述图"));

    EXPECT_EQ(readFile(album + QStringLiteral("/1主图.jpg")), jpeg);
    EXPECT_EQ(readFile(album + QStringLiteral("/2细节描述图.png")), png);
    // PNG is lossless, so the pixel must come back exactly. The JPEG is compared as bytes only,
    // since decoding may shift its colour.
    QImage loaded(album + QStringLiteral("/2细节描述图.png"));
    EXPECT_EQ(loaded.size(), QSize(5, 3));
    EXPECT_EQ(loaded.pixel(0, 0), qRgb(10, 200, 10));
    EXPECT_EQ(everythingBelow(album), (QStringList{"1主图.jpg", "2细节描述图.png"}));
}

TEST_F(PictureDownloadTest, RedirectIsFollowedAndTheOriginalAddressNamesTheFile)
{
    GS_SKIP_WITHOUT_SERVER(server);
    const QByteArray gif = pictureBytes("GIF", qRgb(1, 2, 3));
    server.on("/short/abc", Answer::redirect(server.url(QStringLiteral("/real/abc.jpg")).toLatin1()));
    // The target ends in .jpg but is served as a GIF. The expected abc.gif tells the two addresses
    // apart: the requested one has no extension and falls back to the type, while the target would
    // have given abc.jpg.
    server.on("/real/abc.jpg", Answer::ok(gif, "image/gif"));
    settings.fileNameBase = 3;
    gleanshot::settings_field::store(settings.fileNamePrefix, QString());

    download(1, entryFor(QStringLiteral("/short/abc"), runFolder));
    EXPECT_EQ(readFile(runFolder + QStringLiteral("/abc.gif")), gif);
}

TEST_F(PictureDownloadTest, AnErrorPageIsWrittenLikeAPicture)
{
    GS_SKIP_WITHOUT_SERVER(server);
    server.on("/gone/x.jpg", Answer::status(404, {{"Content-Type", "text/html"}}, "missing"));
    download(1, entryFor(QStringLiteral("/gone/x.jpg"), runFolder));
    // Neither the status 404 nor the type text/html stops the write, and the extension still comes
    // from the address.
    EXPECT_EQ(readFile(runFolder + QStringLiteral("/1主图.jpg")), QByteArray("missing"));
}

// Nothing listens on the address any more: the fetch fails, and what the client returned, the
// text of the refused connection, is written all the same.
TEST_F(PictureDownloadTest, FailedFetchStillWritesWhatTheClientReturned)
{
    QString deadAddress;
    {
        // The server lives only for this block, while the address string is kept for the download
        // that follows.
        LoopbackHttpServer gone;
        GS_SKIP_WITHOUT_SERVER(gone);
        deadAddress = gone.url(QStringLiteral("/x.jpg"));
    }
    download(1, PictureEntry{deadAddress, QStringLiteral("a"), runFolder, 0});
    EXPECT_EQ(readFile(runFolder + QStringLiteral("/1主图.jpg")),
              QByteArray("ErrorCode:10061 [Connect OTHERS]"));
}

TEST_F(PictureDownloadTest, UnknownTypeWithoutExtensionEndsInADot)
{
    GS_SKIP_WITHOUT_SERVER(server);
    // The content type is matched as a whole, so the parameter makes it unknown. The address has
    // no extension either, and the dot is left with nothing after it.
    server.on("/i/abc", Answer::ok("bytes", "image/jpeg; charset=binary"));
    download(1, entryFor(QStringLiteral("/i/abc"), runFolder));
    EXPECT_EQ(readFile(runFolder + QStringLiteral("/1主图.")), QByteArray("bytes"));
}

TEST_F(PictureDownloadTest, MissingAlbumFolderIsCreatedBeforeWriting)
{
    GS_SKIP_WITHOUT_SERVER(server);
    server.on("/p.png", Answer::ok("png", "image/png"));
    // makeAlbumFolder is not called here, so downloadPicture has to create the folder itself.
    const QString album = runFolder + QStringLiteral("/later");
    download(1, entryFor(QStringLiteral("/p.png"), album));
    EXPECT_EQ(readFile(album + QStringLiteral("/1主图.png")), QByteArray("png"));
}

TEST_F(PictureDownloadTest, UnknownBodyWritesNothing)
{
    GS_SKIP_WITHOUT_SERVER(server);
    server.on("/p.png", Answer::ok("png", "image/png"));
    // File names exist for the bases 0 to 3; for others pictureFilePath returns an empty path,
    // which leaves nothing to write to.
    settings.fileNameBase = 9;
    download(1, entryFor(QStringLiteral("/p.png"), runFolder + QStringLiteral("/album")));
    // The album folder is still made; no file goes into it.
    EXPECT_EQ(everythingBelow(runFolder), QStringList{QStringLiteral("album")});
}

TEST_F(PictureDownloadTest, EarlierFileOfTheSameNameIsReplaced)
{
    GS_SKIP_WITHOUT_SERVER(server);
    server.on("/a.jpg", Answer::ok("first", "image/jpeg"));
    server.on("/b.jpg", Answer::ok("second", "image/jpeg"));
    gleanshot::settings_field::store(settings.fileNamePrefix, QString()); // no ?2: equal names
    download(1, entryFor(QStringLiteral("/a.jpg"), runFolder));
    download(2, entryFor(QStringLiteral("/b.jpg"), runFolder));
    EXPECT_EQ(everythingBelow(runFolder), QStringList{QStringLiteral("主图.jpg")});
    EXPECT_EQ(readFile(runFolder + QStringLiteral("/主图.jpg")), QByteArray("second"));
}

// Pictures that cannot be written are skipped; the next picture is written as usual.
TEST_F(PictureDownloadTest, PictureThatCannotBeWrittenIsSkipped)
{
    GS_SKIP_WITHOUT_SERVER(server);
    server.on("/ok.jpg", Answer::ok("fine", "image/jpeg"));
    QFile blocker(root.path() + QStringLiteral("/file-not-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(QDir(runFolder).mkpath(QStringLiteral("1主图.jpg"))); // a folder holds the name

    // The parent of this album folder is a regular file, so the folder cannot be created.
    download(1, entryFor(QStringLiteral("/ok.jpg"), blocker.fileName() + QStringLiteral("/album")));
    download(1, entryFor(QStringLiteral("/ok.jpg"), runFolder)); // name taken by a folder
    // A kind name of 300 letters exceeds the 255 bytes that common file systems allow for one
    // name, so the file cannot be created although its folder is fine.
    download(2, entryFor(QStringLiteral("/ok.jpg"), runFolder), QString(300, QLatin1Char('x')));
    download(3, entryFor(QStringLiteral("/ok.jpg"), runFolder));

    EXPECT_EQ(everythingBelow(runFolder), (QStringList{"1主图.jpg", "3主图.jpg"}));
    EXPECT_TRUE(QFileInfo(runFolder + QStringLiteral("/1主图.jpg")).isDir());
    EXPECT_EQ(readFile(runFolder + QStringLiteral("/3主图.jpg")), QByteArray("fine"));
    // The file standing in the way was not written to.
    EXPECT_EQ(QFileInfo(blocker.fileName()).size(), 0);
}

// A write that fails half-way (the file-size limit fails write() as a full disk does) leaves no
// partial picture behind and does not disturb the pictures already there.
TEST_F(PictureDownloadTest, FailedWriteLeavesNoPartialFile)
{
    GS_SKIP_WITHOUT_SERVER(server);
    server.on("/small.jpg", Answer::ok("small", "image/jpeg"));
    server.on("/big.jpg", Answer::ok(QByteArray(64 * 1024, 'b'), "image/jpeg"));
    download(1, entryFor(QStringLiteral("/small.jpg"), runFolder));

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the size limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, write() returns an error instead, so this has to happen before the limit is
    // lowered.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered, so an ordinary process may raise it again afterwards. 16 KiB
    // lies between the 5 bytes of the first picture and the 64 KiB of the second, so just the
    // second one fails.
    limited.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    download(2, entryFor(QStringLiteral("/big.jpg"), runFolder));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The handler returns only after the limit is lifted; in the other order a large write in
    // between could still end the process.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(everythingBelow(runFolder), QStringList{QStringLiteral("1主图.jpg")});
    EXPECT_EQ(readFile(runFolder + QStringLiteral("/1主图.jpg")), QByteArray("small"));
}

// Item names and addresses of any kind: nothing is written outside the run folder, nothing
// crashes.
TEST_F(PictureDownloadTest, HostileNamesStayInsideTheRunFolder)
{
    GS_SKIP_WITHOUT_SERVER(server);
    // No path is registered, so the default answer has to serve the odd addresses; without a body
    // the naming would not be put to the test.
    server.setDefault(Answer::ok("pic", "image/png"));
    // These names climb upwards, exceed the length limit, hold unpaired surrogates or control
    // characters, or bring escape codes of their own.
    const QStringList names = {
        QStringLiteral(".."), QStringLiteral("."), QStringLiteral("../escape"),
        QStringLiteral("a/../../escape"), QString(10000, QChar(0x6F22)),
        QString(QChar(0xD800)) + QStringLiteral("..") + QChar(0xDFFF), QStringLiteral("\t\r\n"),
        QStringLiteral("?1?9?2")};
    const QStringList addressPaths = {QStringLiteral("/.."), QStringLiteral("/x/.."),
                                      QStringLiteral("/x/%2e%2e"), QStringLiteral("/x/"),
                                      QStringLiteral("/x/") + QString(5000, QLatin1Char('y'))};
    // With two prefixes, eight names in raw and sanitized form and five address paths, the loops
    // make 4 * 2 * 8 * 2 * 5 = 640 downloads.
    for (int base = 0; base <= 3; ++base) {
        settings.fileNameBase = base;
        // With no prefix, the name .. is a whole path component; ?3 puts the position in front and
        // makes it 1.., an ordinary name.
        for (const char *albumPrefix : {"", "?3"}) {
            gleanshot::settings_field::store(settings.albumNamePrefix, QString::fromLatin1(albumPrefix));
            gleanshot::settings_field::store(settings.fileNamePrefix, QString());
            int number = 0;
            for (const QString &name : names) {
                for (const QString &albumName : {name, sanitizeName(name)}) {
                    const QString album = makeAlbumFolder(runFolder, albumName, 1, 2, 2, settings);
                    for (const QString &path : addressPaths) {
                        PictureEntry entry{server.url(path), albumName, album, 0};
                        downloadPicture(++number, context, 2, albumName, QStringLiteral("主图"),
                                        entry, settings);
                    }
                }
            }
        }
    }
    const QStringList below = everythingBelow(root.path());
    for (const QString &entry : below)
        EXPECT_TRUE(entry == QLatin1String("run") || entry.startsWith(QLatin1String("run/")))
            << entry.toStdString();
    // The run folder alone counts as one entry, so this fails if the loops wrote nothing and the
    // check above passed for that reason.
    EXPECT_GT(below.size(), 1);
}

TEST_F(PictureDownloadTest, WorkersDownloadAtTheSameTime)
{
    GS_SKIP_WITHOUT_SERVER(server);
    // Each body spells its own number, so mixed-up files are noticed: picture 7 is 100 bytes of 7,
    // picture 12 is 200 bytes of 1212 and so on.
    for (int i = 1; i <= 12; ++i)
        server.on(QStringLiteral("/p%1.png").arg(i).toLatin1(),
                  Answer::ok(QByteArray::number(i).repeated(100), "image/png"));
    const QString album = makeAlbumFolder(runFolder, QStringLiteral("同时"), 1, 1, 1, settings);
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            // Worker 1 takes 2, 6 and 10. The twelve numbers are split without overlap, so the
            // threads share the folder, context and settings but not a file.
            for (int i = w + 1; i <= 12; i += 4)
                download(i, entryFor(QStringLiteral("/p%1.png").arg(i), album));
        });
    for (std::thread &worker : workers)
        worker.join();

    ASSERT_EQ(everythingBelow(album).size(), 12);
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(readFile(album + QStringLiteral("/%1主图.png").arg(i)),
                  QByteArray::number(i).repeated(100));
}

// Without settings of its own the download uses the process-wide store.
TEST(PictureDownloadWithTheStore, ReadsTheNamingSettingsOfTheProcessWideStore)
{
    IsolatedHome home;
    LoopbackHttpServer server;
    GS_SKIP_WITHOUT_SERVER(server);
    server.on("/i/abc_small.jpg", Answer::ok("jpeg", "image/jpeg"));
    QTemporaryDir run;
    AppSettings &settings = SettingsStore::instance().settings();
    gleanshot::settings_field::store(settings.albumNamePrefix, QStringLiteral("?9_"));
    gleanshot::settings_field::store(settings.fileNamePrefix, QStringLiteral("?7-"));
    gleanshot::settings_field::store(settings.replaceFrom, QStringLiteral("_small"));
    settings.fileNameBase = 3;

    FixedDownloadContext context{QStringLiteral("shop123.example.com"), 10, 6};
    const QString album = makeAlbumFolder(run.path(), QStringLiteral("衬衫"), 12, 10, 6);
    downloadPicture(1, context, 13, QStringLiteral("衬衫"), QStringLiteral("主图"),
                    PictureEntry{server.url(QStringLiteral("/i/abc_small.jpg")),
                                 QStringLiteral("衬衫"), album, 0});
    // Drops the names stored above so that later tests in the process do not inherit them, and
    // does so while home still exists. The settings reference must not be used after this call.
    SettingsStore::destroyInstance();

    EXPECT_EQ(album, run.path() + QStringLiteral("/0012_衬衫"));
    // ?7- becomes 10- from the first count of the context, and the stem abc_small loses _small.
    EXPECT_EQ(readFile(album + QStringLiteral("/10-abc.jpg")), QByteArray("jpeg"));
}
