// The current-page grab: folder and base address of a page, the picture tags it finds, the files
// it writes, what it reports and that it asks once for the folder to be shown.
#include "support/RecordingFolderOpener.h"
#include "support/LoopbackWorkFolder.h"
#include "support/RecordingStatusMonitor.h"

#include "gleanshot/core/FileSystem.h"
#include "gleanshot/harvest/IFolderOpener.h"
#include "gleanshot/harvest/PageGrab.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using gstest::Answer;

namespace {

using gstest::RecordingFolderOpener;
// One page address with the two names derived from it: the folder the pictures go to, and the base
// put in front of relative picture addresses.
struct AddressCase
{
    QString pageAddress;
    QString folderName;
    QString baseAddress;
};

TEST(PageGrabNames, FolderNameAndBaseAddressOfAPage)
{
    const AddressCase cases[] = {
        {"http://h/list.htm?a=1", "h-list.htm-a=1", "http://h/"},
        {"http://shop.example/", "shop.example", "http://shop.example/"},
        {"http://shop.example/a/b/item.htm", "shop.example-a-b-item.htm", "http://shop.example/a/b/"},
        // Only one trailing "-" is dropped.
        {"http://shop.example//", "shop.example-", "http://shop.example//"},
        {"http://h/x:y*z\"<>|\\", "h-x-y-z----", "http://h/"},
        {"http://", "", "http://"},
        // No "/" after the prefix: the prefix's own last "/" cuts the base.
        {"http://h", "h", "http://"},
        // The first seven characters go whatever they are.
        {"www.x.com", "om", "www.x.com/"},
        // Names that would point at the folder itself or its parent.
        {"http://..", "--", "http://"},
        {"http://./", "-", "http://./"},
        {"http://../", "--", "http://../"},
    };
    for (const AddressCase &c : cases) {
        SCOPED_TRACE(c.pageAddress.toStdString());
        EXPECT_EQ(grabFolderName(c.pageAddress), c.folderName);
        EXPECT_EQ(grabBaseAddress(c.pageAddress), c.baseAddress);
    }
}

// One page source and the addresses expected from it, in page order; label names the row in a
// failure message.
struct SourceCase
{
    const char *label;
    QString source;
    QStringList pictures;
};

// The scan is a text search, not an HTML parser. It finds src=" inside data-src=" as well, and it
// ends at the first tag it can't read, so pictures behind that tag are lost while those before it
// are kept.
TEST(PageGrabScan, FindsThePictureTagsOfTheSource)
{
    const QString base = QStringLiteral("http://h/shop/");
    const SourceCase cases[] = {
        {"absolute and relative addresses",
         R"(<p><img src="http://img.h/a.jpg"><img src="b.png"><img src="/c.gif"><img src="//cdn.h/d.jpg"></p>)",
         {"http://img.h/a.jpg", base + "b.png", base + "/c.gif", base + "//cdn.h/d.jpg"}},
        {"upper-case tag keeps the address's case",
         R"(<P><IMG SRC="http://H/Big/Photo.JPG" ALT="x"></P>)", {"http://H/Big/Photo.JPG"}},
        {"HTTP:// in capitals is relative", R"(<p><img src="HTTP://h/x.jpg">)", {base + "HTTP://h/x.jpg"}},
        {"data-lazy before src in the same tag",
         R"(<p><img src="spacer.gif" data-lazy="http://h/real.jpg">)", {"http://h/real.jpg"}},
        {"data-lazy of a later tag is not taken",
         R"(<p><img src="http://h/one.jpg"><img data-lazy="http://h/two.jpg" src="x.gif">)",
         {"http://h/one.jpg", "http://h/two.jpg"}},
        {"src in another attribute's name", R"(<p><img data-src="http://h/d.jpg">)", {"http://h/d.jpg"}},
        {"duplicates are kept", R"(<p><img src="a.jpg"><img src="a.jpg">)", {base + "a.jpg", base + "a.jpg"}},
        {"tag at position 0 is not a start", R"(<img src="http://h/first.jpg"><img src="http://h/2.jpg">)", {}},
        {"src beyond the end of its tag stops the scan",
         R"(<p><img alt="x"><a src="http://h/a.jpg"></a><img src="http://h/b.jpg">)", {}},
        {"tag without an end stops the scan", R"(<p><img src="http://h/a.jpg")", {}},
        {"address without a closing quote stops the scan", R"(<p><img src="http://h/a.jpg>)", {}},
        {"no tags", R"(<html><body>text</body></html>)", {}},
        {"empty source", "", {}},
    };
    for (const SourceCase &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(findPagePictures(c.source, base), c.pictures);
    }
}

TEST(PageGrabScan, CaseFoldingKeepsPositions)
{
    // Characters whose full lower case is longer (U+0130) must not shift the addresses.
    const QString source = QString(40, QChar(0x0130)) + QStringLiteral("<IMG SRC=\"http://h/A.jpg\">");
    // The address starts at position 50, behind 40 characters and the ten of <IMG SRC=". U+0130
    // lowers in full to two code units, so a search in such a copy would give position 90, past
    // the 66 characters of the source.
    EXPECT_EQ(findPagePictures(source, QStringLiteral("http://h/")),
              QStringList{QStringLiteral("http://h/A.jpg")});
}

// Fixture for grabs that really download and write. The server, the work folder and the file
// listing come from the base class; the monitor and the opener record what the grab reports and
// asks for.
class PageGrabTest : public LoopbackWorkFolderTest
{
protected:
    PageGrabTest() : LoopbackWorkFolderTest(QStringLiteral("downloads")) {}

    QString pageAddress(const QString &path) const { return m_server.url(path); }
    // A body that is distinct for each name, so a picture saved under another one's name fails the
    // comparison. The literal holds no zero byte, which would cut it short.
    static QByteArray pictureBytes(const QByteArray &name)
    {
        return QByteArray("\x89PNG\r\n\x1a\n picture ") + name;
    }
    // Takes a path relative to the work folder, such as "downloads/x/a.jpg". An unreadable file
    // gives a marker text, so it can't pass for an empty one.
    QByteArray contents(const QString &path) const
    {
        QFile file(m_work.path() + "/" + path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Can call outputFolder() here because the base class is constructed before the members.
    const QString m_downloads = outputFolder();
    RecordingStatusMonitor m_monitor;
    RecordingFolderOpener m_opener;
};

TEST_F(PageGrabTest, SavesEveryPictureOfThePageUnderItsOwnName)
{
    m_server.on("/shop/img/a.jpg", Answer::ok(pictureBytes("a"), "image/jpeg"));
    m_server.on("/shop/photo", Answer::ok(pictureBytes("photo"), "image/png"));
    m_server.on("/pics/b.gif", Answer::ok(pictureBytes("b"), "image/gif"));
    m_server.on("/shop/lazy.jpg", Answer::ok(pictureBytes("lazy"), "image/jpeg"));
    const QString address = pageAddress("/shop/list.htm?cat=2");
    // The four tags cover a relative address, an upper-case tag whose file name has no extension,
    // a full address outside the page's folder, and a lazy address that replaces spacer.gif.
    const QString source =
        QStringLiteral("<html><body>\n<img src=\"img/a.jpg\">\n<IMG SRC=\"photo\" ALT=\"P\">\n"
                       "<img src=\"%1/pics/b.gif\">\n<img src=\"spacer.gif\" data-lazy=\"lazy.jpg\">\n"
                       "</body></html>").arg(m_server.url(""));

    // The blanks around the address must be trimmed first: with two leading spaces, dropping seven
    // characters would remove only "  http:" and leave "//" in front of the host.
    const QString folder =
        grabCurrentPage(QStringLiteral("  ") + address + QStringLiteral("\t"), source, m_downloads,
                        m_monitor, m_opener);

    const QString folderName = m_server.host() + QStringLiteral("-shop-list.htm-cat=2");
    EXPECT_EQ(folder, m_downloads + "/" + folderName);
    const QString prefix = QStringLiteral("downloads/") + folderName + "/";
    // The listing is in name order, not download order. "photo" gets its ".png" from the
    // Content-Type of the answer.
    EXPECT_EQ(allFiles(), (QStringList{prefix + "a.jpg", prefix + "b.gif", prefix + "lazy.jpg",
                                       prefix + "photo.png"}));
    EXPECT_EQ(contents(prefix + "a.jpg"), pictureBytes("a"));
    EXPECT_EQ(contents(prefix + "photo.png"), pictureBytes("photo"));
    EXPECT_EQ(contents(prefix + "b.gif"), pictureBytes("b"));
    EXPECT_EQ(contents(prefix + "lazy.jpg"), pictureBytes("lazy"));

    // Status texts follow page order and carry the completed address, so a request for spacer.gif
    // would show up here as an extra line.
    const QString base = m_server.url("/shop/");
    QStringList expectedStatus;
    for (const QString &picture : {base + "img/a.jpg", base + "photo", m_server.url("/pics/b.gif"),
                                   base + "lazy.jpg"})
        expectedStatus << QStringLiteral("正在下载图片:") + picture;
    expectedStatus << QStringLiteral("下载完毕");
    QStringList statusTexts;
    for (const StatusCall &call : m_monitor.callsNamed("setStatusText"))
        statusTexts << call.text(0);
    EXPECT_EQ(statusTexts, expectedStatus);
    // Equal counts mean the grab made no other kind of call on the monitor.
    EXPECT_EQ(m_monitor.calls().size(), statusTexts.size());

    EXPECT_EQ(m_opener.opened(), QStringList{folder});
}

TEST_F(PageGrabTest, PageWithoutPicturesStillMakesNoFilesAndOpensTheFolderOnce)
{
    grabCurrentPage(pageAddress("/empty.htm"), QStringLiteral("<html>no pictures</html>"),
                    m_downloads, m_monitor, m_opener);
    EXPECT_TRUE(allFiles().isEmpty());
    EXPECT_EQ(m_opener.opened().size(), 1);
    EXPECT_EQ(m_monitor.progressMessages(), QStringList{});
    // An assertion, because the next line reads the first element.
    ASSERT_EQ(m_monitor.countOf("setStatusText"), 1);
    EXPECT_EQ(m_monitor.callsNamed("setStatusText")[0].text(0), QStringLiteral("下载完毕"));
}

// Files are named by the last part of the address alone, so /a/x.jpg and /b/x.jpg meet in one
// x.jpg and the later download replaces the earlier.
TEST_F(PageGrabTest, SamePictureNameTwiceKeepsTheLast)
{
    m_server.on("/a/x.jpg", Answer::ok(pictureBytes("first"), "image/jpeg"));
    m_server.on("/b/x.jpg", Answer::ok(pictureBytes("second"), "image/jpeg"));
    const QString source = QStringLiteral("<p><img src=\"%1\"><img src=\"%2\">")
                               .arg(m_server.url("/a/x.jpg"), m_server.url("/b/x.jpg"));
    const QString folder = grabCurrentPage(pageAddress("/p.htm"), source, m_downloads, m_monitor, m_opener);
    QFile file(folder + "/x.jpg");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pictureBytes("second"));
}

TEST_F(PageGrabTest, PictureThatCannotBeWrittenIsSkipped)
{
    m_server.on("/a.jpg", Answer::ok(pictureBytes("a"), "image/jpeg"));
    m_server.on("/b.jpg", Answer::ok(pictureBytes("b"), "image/jpeg"));
    const QString address = pageAddress("/p.htm");
    // The folder name is worked out ahead of the grab, so that the obstacle is in place before the
    // first picture is written.
    const QString folder = m_downloads + "/" + grabFolderName(address);
    ASSERT_TRUE(makeDirectoryTree(folder + "/a.jpg")); // a folder where the file would go
    const QString source = QStringLiteral("<p><img src=\"/a.jpg\"><img src=\"/b.jpg\">");
    grabCurrentPage(address, source, m_downloads, m_monitor, m_opener);
    // The listing holds files only, so the blocking folder a.jpg doesn't appear in it.
    EXPECT_EQ(allFiles(), QStringList{"downloads/" + grabFolderName(address) + "/b.jpg"});
    EXPECT_EQ(m_monitor.callsNamed("setStatusText").back().text(0), QStringLiteral("下载完毕"));
}

// An extension in the address wins over the Content-Type, as own.png shows. Without one the type
// decides, blanks around it ignored, and an unknown type leaves a bare trailing dot.
TEST_F(PageGrabTest, SavePagePictureTakesTheExtensionFromTheAnswer)
{
    struct Row { const char *path; QByteArray type; const char *fileName; };
    const Row rows[] = {
        {"/pic/noext", "image/jpeg", "noext.jpg"},
        {"/pic/noext2", " image/gif ", "noext2.gif"},
        {"/pic/unknown", "application/octet-stream", "unknown."},
        {"/pic/own.png", "image/jpeg", "own.png"},
        {"/pic/bad:name*.jpg", "image/jpeg", "bad-name-.jpg"},
        // Names that would be the folder's parent or the folder itself get dashes for dots.
        {"/pic/..", "", "--"},
        {"/pic/.", "", "--"},
        {"/pic/", "", "-"},
    };
    // The test doesn't create this folder; savePagePicture has to.
    const QString folder = m_downloads + "/grab";
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        gstest::HeaderList headers;
        // An empty type stands for an answer with no Content-Type header at all.
        if (!row.type.isEmpty())
            headers.push_back({"Content-Type", row.type});
        m_server.on(row.path, Answer::status(200, headers, pictureBytes(row.path)));
        savePagePicture(m_server.url(QString::fromLatin1(row.path)), folder);
        // Read back within the same pass, since "/pic/.." and "/pic/." both end up as "--" and the
        // second overwrites the first.
        QFile file(folder + "/" + QString::fromLatin1(row.fileName));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), pictureBytes(row.path));
    }
}

// Page addresses and picture addresses of any kind never write outside the grab folder.
TEST_F(PageGrabTest, HostileNamesStayInsideTheGrabFolder)
{
    // No Content-Type: names come from the addresses alone.
    m_server.setDefault(Answer::status(200, {}, pictureBytes("any")));
    const QString origin = m_server.url("");
    // Includes an address shorter than the seven characters that get dropped, an embedded zero
    // character, a name of 10000 characters, far beyond usual file system limits, and unpaired
    // surrogates.
    const QString pageAddresses[] = {
        origin + "/..",
        QStringLiteral("http://.."),
        QStringLiteral("http://."),
        QStringLiteral("http://"),
        QStringLiteral("http:/"),
        origin + QStringLiteral("/a") + QChar(0) + QStringLiteral("/../../b"),
        origin + "/" + QString(10000, QChar(0x56FE)),
        origin + "/" + QChar(0xD800) + QStringLiteral("x") + QChar(0xDC00) + QChar(0xFFFD),
    };
    // The leading <p> is needed, because a tag at position 0 would end the scan with no pictures.
    QString source = QStringLiteral("<p>");
    for (const QString &picture : {QStringLiteral("/x/.."), QStringLiteral("/x/."), QStringLiteral("/"),
                                   QStringLiteral("/..%2F..%2Fup.jpg"), QStringLiteral("/x/..\\..\\up.jpg"),
                                   QStringLiteral("/x/") + QString(300, QLatin1Char('n')) + ".jpg"})
        source += QStringLiteral("<img src=\"") + origin + picture + QStringLiteral("\">");
    for (const QString &address : pageAddresses) {
        SCOPED_TRACE(address.left(60).toStdString());
        // Fresh recorders for each address, so the count of one opened folder belongs to this grab
        // alone.
        RecordingStatusMonitor monitor;
        RecordingFolderOpener opener;
        const QString folder = grabCurrentPage(address, source, m_downloads, monitor, opener);
        EXPECT_EQ(opener.opened().size(), 1);
        EXPECT_EQ(monitor.callsNamed("setStatusText").back().text(0), QStringLiteral("下载完毕"));
        // A folder outside the downloads folder would have a relative path that begins with "..".
        const QString relative = QDir(m_downloads).relativeFilePath(folder);
        EXPECT_FALSE(relative.startsWith(QStringLiteral(".."))) << relative.toStdString();
        for (const QString &file : allFiles())
            EXPECT_TRUE(file.startsWith(QStringLiteral("downloads/"))) << file.toStdString();
    }
    // Looks at the top of the work folder itself, hidden entries included, and so also catches a
    // stray empty folder, which a listing of files can't show.
    EXPECT_EQ(QDir(m_work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("downloads")});
}

} // namespace
