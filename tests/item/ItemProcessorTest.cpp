// processItem against a loopback marketplace: the reports of an item, the pictures it finds, the
// files it writes, where it stops on cancel, and what odd names and pages do to it.
#include "ItemPages.h"
#include "support/LoopbackWorkFolder.h"

#include "support/IsolatedHome.h"
#include "support/RecordingStatusMonitor.h"

#include "gleanshot/core/AppSettings.h"
#include "gleanshot/core/FileSystem.h"
#include "gleanshot/core/SettingsStore.h"
#include "support/FixedDownloadContext.h"
#include "gleanshot/harvest/ItemProcessor.h"
#include "veneerkit/platform/CodePage.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

using gstest::Answer;
using itempages::withHost;

namespace {

// The path is built into the body, so two addresses give different bytes and a saved file shows
// which address it came from. The JPEG start and end bytes frame it; the rest is plain text, not a
// decodable picture.
QByteArray pictureBytes(const QByteArray &path)
{
    return QByteArray("\xFF\xD8\xFF\xE0 picture ") + path + QByteArray(" \xFF\xD9");
}

// Code page 936 is GBK, the charset the served headers announce. The converted bytes come back
// through the pointer argument.
QByteArray gbk(const QString &text)
{
    QByteArray bytes;
    vk::platform::wideToMultiByte(936, text, &bytes);
    return bytes;
}

// The literals are read as UTF-8, so Chinese report lines can be written in tables of const char *
// and compared as QString.
QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// Lines every item reports before its pictures are looked for.
const QStringList kOpeningLines = strings({"开始获取宝贝数据", "开始解析宝贝数据"});

// Tests register answers on the loopback server, call run(), then compare three records of the
// same call: the reports in m_monitor, the requests in targets() and the files in the album
// folder. The parameterised suites below derive from this class and share its helpers.
class ItemProcessorTest : public LoopbackWorkFolderTest
{
protected:
    static void SetUpTestSuite()
    {
        // Nothing here may read or write the real ~/.config or ~/Documents.
        s_home = new IsolatedHome;
    }
    // The derived suites inherit this pair, so it runs once for each suite and a new home is made
    // after the old one is deleted. The pointer is cleared so that nothing between two suites sees
    // the deleted object.
    static void TearDownTestSuite()
    {
        delete s_home;
        s_home = nullptr;
    }

    // The argument is the output folder relative to the temporary work folder. The tests that list
    // files spell it out again as "run/shop.example/", so the two must change together.
    ItemProcessorTest() : LoopbackWorkFolderTest(QStringLiteral("run/shop.example")) {}

    // The settings are one process-wide record that some tests edit in place. The copy taken here
    // is written back by TearDown, so prefixes or a name base set in one test do not reach the
    // next.
    void SetUp() override
    {
        LoopbackWorkFolderTest::SetUp();
        m_savedSettings = SettingsStore::instance().settings();
    }
    void TearDown() override { SettingsStore::instance().settings() = m_savedSettings; }

    QString host() const { return m_server.host(); }

    // Serves an item page (GBK, as the marketplace does) and, when given, its description script.
    void serveItem(const char *page, const char *description = nullptr,
                   const QByteArray &pagePath = kItemPath)
    {
        m_server.on(pagePath, Answer::ok(gbk(withHost(page, host())),
                                         "text/html; charset=gbk"));
        if (description)
            m_server.on(kScriptPath,
                        Answer::ok(gbk(withHost(description, host())),
                                   "application/x-javascript; charset=gbk"));
    }
    void servePictures(std::initializer_list<QByteArray> paths)
    {
        for (const QByteArray &path : paths)
            m_server.on(path, Answer::ok(pictureBytes(path), "image/jpeg"));
    }
    // Gives an item of six pictures: one main, three detail and two description pictures. The
    // [6/6] in many tests below rests on this count.
    void serveTypicalItem()
    {
        serveItem(itempages::kTypicalItem, itempages::kTypicalDescription);
        for (const auto &picture : itempages::kTypicalPictures)
            servePictures({picture.path});
    }

    // Runs processItem on a thread of its own, as a pool worker does; returns that thread's id.
    quint32 run(qint32 listPosition, const QString &itemName, const QString &address = {})
    {
        quint32 workerId = 0;
        const QString itemAddress = address.isEmpty() ? m_server.url(QString::fromLatin1(kItemPath))
                                                      : address;
        // The lambda captures by reference, which holds because join() comes before the locals go
        // out of scope. The join also makes workerId readable here. gettid() gives the kernel's
        // thread id, which the first test compares with the id in each report.
        std::thread worker([&] {
            workerId = static_cast<quint32>(gettid());
            processItem(listPosition, itemAddress, itemName, m_runDirectory, m_context, m_monitor,
                        host());
        });
        worker.join();
        return workerId;
    }

    // Builds the path expected while the album prefix setting is untouched: position 3 and name
    // "裙" give "<run folder>/3裙". The name has to be passed in its cleaned form.
    QString albumFolder(qint32 listPosition, const QString &name) const
    {
        return m_runDirectory + "/" + QString::number(listPosition) + name;
    }
    // Hidden and special entries are listed too, so a leftover would show up in a comparison.
    // Folders are not listed, and a folder that does not exist gives an empty list, which the
    // cancel cases rely on.
    static QStringList filesIn(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // The path of every request, taken from its request line "GET <path> HTTP/1.0", so that
    // paths holding blanks or quotes come back whole.
    QStringList targets() const
    {
        QStringList list;
        for (const QByteArray &request : m_server.requests()) {
            const QByteArray line = request.left(request.indexOf("\r\n"));
            // "GET " takes 4 characters and " HTTP/1.0" takes 9. For "GET /m/x.jpg HTTP/1.0", 21
            // characters long, mid(4, 8) leaves "/m/x.jpg".
            list << vk::platform::ansiToWide(line.mid(4, line.size() - 4 - 9));
        }
        return list;
    }

    static constexpr char kItemPath[] = "/item.htm?id=12345678";
    // The page texts below write this address out in full behind {HOST}, so a change here has to
    // be made there as well.
    static constexpr char kScriptPath[] = "/i1/12345678/desc.js?var=desc";

    static IsolatedHome *s_home;
    // Initialised after the base class is constructed, so outputFolder() already knows the folder
    // given to the constructor.
    const QString m_runDirectory = outputFolder();
    FixedDownloadContext m_context{QStringLiteral("shop.example"), 7, 4};
    RecordingStatusMonitor m_monitor;
    AppSettings m_savedSettings;
};

IsolatedHome *ItemProcessorTest::s_home = nullptr;

TEST_F(ItemProcessorTest, TypicalItemReportsEveryStepAndSavesEveryPicture)
{
    serveTypicalItem();
    // itemStarted hears the name as given; the reports and the album carry the cleaned name.
    const QString name = QStringLiteral("雪纺/连衣裙:2024*新款?");
    // The slash, colon, asterisk and question mark are each replaced by one hyphen, so the length
    // stays the same and the final "?" leaves a hyphen at the end.
    const QString cleaned = QStringLiteral("雪纺-连衣裙-2024-新款-");
    const quint32 workerId = run(3, name);

    const QStringList operations = m_monitor.operations();
    // An ASSERT, because the first itemStarted call is indexed below and must exist.
    ASSERT_EQ(operations.count(QStringLiteral("itemStarted")), 1);
    // If no progress had been reported, the right-hand indexOf would be -1 and the comparison
    // would fail, so this also proves that a report was made.
    EXPECT_LT(operations.indexOf(QStringLiteral("itemStarted")),
              operations.indexOf(QStringLiteral("reportProgress")));
    EXPECT_EQ(m_monitor.callsNamed("itemStarted")[0].text(0), name);

    // Every report names the album, the list position and the reporting thread; only the
    // download lines carry done and total.
    struct Line { const char *message; int done; int total; };
    // The number in brackets runs on across the three kinds: 1 main, 2 to 4 detail, 5 and 6
    // description. A download line comes before its picture is fetched, so done is one behind:
    // "[1/6]" carries 0, and 6 is reached only on the end line.
    const Line expected[] = {
        {"开始获取宝贝数据", 0, 0}, {"开始解析宝贝数据", 0, 0}, {"开始解析主图:[1]", 0, 0},
        {"正在解析细节图:[2]", 0, 0}, {"正在解析细节图:[3]", 0, 0}, {"正在解析细节图:[4]", 0, 0},
        {"正在解析详细描述图:[5]", 0, 0}, {"正在解析详细描述图:[6]", 0, 0},
        {" 正在下载图:[1/6]", 0, 6}, {" 正在下载图:[2/6]", 1, 6}, {" 正在下载图:[3/6]", 2, 6},
        {" 正在下载图:[4/6]", 3, 6}, {" 正在下载图:[5/6]", 4, 6}, {" 正在下载图:[6/6]", 5, 6},
        {" 下载完毕:[6/6]", 6, 6},
    };
    const std::vector<StatusCall> reports = m_monitor.callsNamed("reportProgress");
    // Stops the test on a wrong count, since the loop uses one index for both lists. The failure
    // text shows the lines that did arrive.
    ASSERT_EQ(reports.size(), std::size(expected)) << m_monitor.progressMessages().join("|").toStdString();
    for (size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(expected[i].message);
        EXPECT_EQ(reports[i].message(), QString::fromUtf8(expected[i].message));
        EXPECT_EQ(reports[i].done(), expected[i].done);
        EXPECT_EQ(reports[i].total(), expected[i].total);
        EXPECT_EQ(reports[i].workerId(), workerId);
        EXPECT_EQ(reports[i].item(), cleaned);
        EXPECT_EQ(reports[i].itemIndex(), 3);
    }

    // Item page (redirects followed), description script, then the pictures in page order.
    QStringList expectedTargets{QString::fromLatin1(kItemPath), QString::fromLatin1(kScriptPath)};
    QStringList expectedFiles;
    for (const auto &picture : itempages::kTypicalPictures) {
        expectedTargets << QString::fromLatin1(picture.path);
        expectedFiles << QString::fromUtf8(picture.fileName);
    }
    EXPECT_EQ(targets(), expectedTargets);

    const QString folder = albumFolder(3, cleaned);
    // The names were gathered in page order while filesIn() returns them sorted, so they are
    // sorted before the comparison.
    expectedFiles.sort();
    EXPECT_EQ(filesIn(folder), expectedFiles);
    for (const auto &picture : itempages::kTypicalPictures) {
        QFile file(folder + "/" + QString::fromUtf8(picture.fileName));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << picture.fileName;
        // As the body contains the picture's path, equal bytes prove that this file holds its own
        // picture and not a neighbour's.
        EXPECT_EQ(file.readAll(), pictureBytes(picture.path)) << picture.fileName;
    }
}

TEST_F(ItemProcessorTest, ItemPageBehindARedirectIsFollowed)
{
    serveTypicalItem();
    m_server.on("/moved.htm", Answer::redirect(m_server.url(QString::fromLatin1(kItemPath)).toUtf8()));
    run(1, QStringLiteral("裙"), m_server.url("/moved.htm"));
    // The redirect answer offers no pictures, so a total of six can only come from the item page
    // behind it.
    EXPECT_EQ(m_monitor.progressMessages().last(), QStringLiteral(" 下载完毕:[6/6]"));
}

TEST_F(ItemProcessorTest, DescriptionScriptIsNotFollowedThroughARedirect)
{
    // The description is left out so that the script path can answer with a redirect instead.
    serveItem(itempages::kTypicalItem);
    m_server.on(kScriptPath, Answer::redirect("/real-desc.js"));
    m_server.on("/real-desc.js", Answer::ok(withHost(itempages::kTypicalDescription, host()).toUtf8()));
    run(1, QStringLiteral("裙"));
    EXPECT_FALSE(targets().contains(QStringLiteral("/real-desc.js")));
    // Four is the main picture plus the three detail pictures; the two from the description are
    // missing because its script was not reached. The pictures are not registered on the server
    // here, so the total counts what the page named, not what could be fetched.
    EXPECT_EQ(m_monitor.progressMessages().last(), QStringLiteral(" 下载完毕:[4/4]"));
}

TEST_F(ItemProcessorTest, FileNamesCountTheListPositionFromOneMore)
{
    serveTypicalItem();
    auto &record = SettingsStore::instance().settings();
    gleanshot::settings_field::store(record.albumNamePrefix, QStringLiteral("?3_?9_"));
    // Position 3 shows as "3" and "0003" in the album name but as "4" and "0004" in the file name.
    // ?3 gives the plain number, ?9 the one padded to four digits, and ?2 the 1 of the first
    // picture, so the file prefix becomes "4_0004_1" before the kind name.
    gleanshot::settings_field::store(record.fileNamePrefix, QStringLiteral("?3_?9_?2"));
    run(3, QStringLiteral("衬衫"));

    const QString folder = m_runDirectory + QStringLiteral("/3_0003_衬衫");
    ASSERT_TRUE(directoryExists(folder));
    EXPECT_TRUE(filesIn(folder).contains(QStringLiteral("4_0004_1主图.jpg"))) << filesIn(folder).join(",").toStdString();
}

// What a page yields: the pictures requested after the item page (and the script, when it is
// read), and the lines reported between the opening lines and the downloads.
struct PageCase
{
    const char *label;
    const char *page;
    const char *description; // served at the script path, or nullptr
    // Kept apart from description, because some cases serve a script and expect that it is not
    // requested.
    bool readsScript;
    // Paths in the order of their requests, with repeats. They may contain {HOST}, which the test
    // fills in, as a badly ended address can run on into further markup.
    std::vector<const char *> pictures;
    std::vector<const char *> parseLines;
};

// GoogleTest finds this through the argument's namespace and prints the label in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const PageCase &c, std::ostream *out) { *out << c.label; }

class ItemPageCases : public ItemProcessorTest, public testing::WithParamInterface<PageCase>
{
};

// A main picture block without an end marker: no main picture, but the description is read.
#define NO_MAIN_PICTURE R"(<html><img id="J_ImgBooth" src="http://{HOST}/m/main.webp" />)"
// Macros rather than constants, so the compiler can join them with the raw strings around them.
// This one closes the page, so it has to come last.
#define DESCRIPTION_SCRIPT R"(<script>g_config.dynamicScript("http://{HOST}/i1/12345678/desc.js?var=desc");</script></html>)"

// An address is cut behind the extension, before the underscore: "/m/x.jpg_430x430q90.jpg" is
// requested as "/m/x.jpg". A main block found at position 0 counts as not found, and without a
// main block neither detail pictures nor description are looked for. In a description, src must
// follow a blank; after a line break it is passed over and the next picture's src is taken. Labels
// must still differ once punctuation has become underscores, as they turn into test names.
const PageCase kPageCases[] = {
    {"main picture cut at .jpg_",
     R"(<html><img id="J_ImgBooth" src="http://{HOST}/m/x.jpg_430x430q90.jpg" /></html>)",
     nullptr, false, {"/m/x.jpg"}, {"开始解析主图:[1]"}},
    {"main picture ending in .png_",
     R"(<html><img id="J_ImgBooth" src="http://{HOST}/m/p.png_310x310.png" /></html>)",
     nullptr, false, {"/m/p.png"}, {"开始解析主图:[1]"}},
    {"no end marker: no main or detail pictures, description still read",
     NO_MAIN_PICTURE R"(
<div class="tb-property">.................................................................................................</div>
<a href="#"><img src="http://{HOST}/t/d1.jpg_40x40.jpg" /></a>)" DESCRIPTION_SCRIPT,
     R"(var desc='<img src="http://{HOST}/d/a.jpg">';)", true, {"/d/a.jpg"},
     {"正在解析详细描述图:[1]"}},
    {"main block at position 0 has no pictures at all",
     R"(id="J_ImgBooth" src="http://{HOST}/m/x.jpg_1.jpg" <a href="#"><img src="http://{HOST}/t/d.jpg_1.jpg" />
<script>g_config.dynamicScript("http://{HOST}/i1/12345678/desc.js?var=desc");</script>)",
     itempages::kTypicalDescription, false, {}, {}},
    {"login page without the main block",
     R"(<html><head><title>淘宝网 - 登录</title></head><body><form action="/login"><img src="http://{HOST}/logo.png" /></form>
<script>g_config.dynamicScript("http://{HOST}/i1/12345678/desc.js?var=desc");</script></body></html>)",
     itempages::kTypicalDescription, false, {}, {}},
    // ... and the search for the next anchor goes on behind that .jpg_, so the anchor it ran
    // over is not taken again.
    {"detail picture without .jpg_ runs to the next .jpg_",
     R"(<html><img id="J_ImgBooth" src="http://{HOST}/m/x.jpg_1.jpg" /><a href="#"><img src="http://{HOST}/t/d1.gif"/></a><a href="#"><img src="http://{HOST}/t/d2.jpg_40x40.jpg"/></a></html>)",
     nullptr, false,
     {"/m/x.jpg", "/t/d1.gif\"/></a><a href=\"#\"><img src=\"http://{HOST}/t/d2.jpg"},
     {"开始解析主图:[1]", "正在解析细节图:[2]"}},
    {"detail loop ends when no .jpg_ follows",
     R"(<html><img id="J_ImgBooth" src="http://{HOST}/m/x.jpg_1.jpg" />
<a href="#"><img src="http://{HOST}/t/d1.jpg_40x40.jpg" /></a>
<a href="#"><img src="http://{HOST}/t/d2.gif" /></a></html>)",
     nullptr, false, {"/m/x.jpg", "/t/d1.jpg"}, {"开始解析主图:[1]", "正在解析细节图:[2]"}},
    {"detail anchors before the main block are not taken",
     R"(<html><a href="#"><img src="http://{HOST}/t/early.jpg_40x40.jpg" /></a>
<img id="J_ImgBooth" src="http://{HOST}/m/x.jpg_1.jpg" /></html>)",
     nullptr, false, {"/m/x.jpg"}, {"开始解析主图:[1]"}},
    {"count runs on from the detail pictures into the description",
     R"(<html><img id="J_ImgBooth" src="http://{HOST}/m/x.jpg_1.jpg" />
<a href="#"><img src="http://{HOST}/t/d1.jpg_40x40.jpg" /></a>
<script>g_config.dynamicScript("http://{HOST}/i1/12345678/desc.js?var=desc");</script></html>)",
     R"(var desc='<img src="http://{HOST}/d/a.jpg">';)", true, {"/m/x.jpg", "/t/d1.jpg", "/d/a.jpg"},
     {"开始解析主图:[1]", "正在解析细节图:[2]", "正在解析详细描述图:[3]"}},
    {"identical description pictures are taken twice",
     NO_MAIN_PICTURE DESCRIPTION_SCRIPT,
     R"(var desc='<p><img src="http://{HOST}/d/same.jpg"><img src="http://{HOST}/d/same.jpg"></p>';)",
     true, {"/d/same.jpg", "/d/same.jpg"}, {"正在解析详细描述图:[1]", "正在解析详细描述图:[2]"}},
    {"description script of another host is not read",
     R"(<html><img id="J_ImgBooth" src="http://{HOST}/m/x.jpg_1.jpg" />
<script>g_config.dynamicScript("http://other.example/i1/12345678/desc.js?var=desc");</script></html>)",
     nullptr, false, {"/m/x.jpg"}, {"开始解析主图:[1]"}},
    {"description img without a blank before src takes the next src",
     NO_MAIN_PICTURE DESCRIPTION_SCRIPT,
     R"(var desc='<img align=absmiddle
src="http://{HOST}/d/a.jpg"><img src="http://{HOST}/d/b.jpg">';)", true, {"/d/b.jpg"},
     {"正在解析详细描述图:[1]"}},
    {"empty description address ends the description",
     NO_MAIN_PICTURE DESCRIPTION_SCRIPT,
     R"(var desc='<img src=""><img src="http://{HOST}/d/b.jpg">';)", true, {}, {}},
};

// GoogleTest accepts only letters, digits and underscores here: "main picture cut at .jpg_"
// becomes "main_picture_cut_at__jpg_". The cast matters because std::isalnum is undefined for
// negative values, which a plain char can hold.
std::string caseName(const char *label)
{
    std::string name;
    for (const char *c = label; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

TEST_P(ItemPageCases, FindsThePicturesOfThePage)
{
    const PageCase &c = GetParam();
    serveItem(c.page, c.description);
    run(1, QStringLiteral("宝贝"));

    // The script, when read, is requested between the page and the first picture. The whole list
    // is compared, so a surplus or repeated request fails the case too.
    QStringList expectedTargets{QString::fromLatin1(kItemPath)};
    if (c.readsScript)
        expectedTargets << QString::fromLatin1(kScriptPath);
    for (const char *picture : c.pictures)
        expectedTargets << withHost(picture, host());
    EXPECT_EQ(targets(), expectedTargets);

    QStringList expectedLines = kOpeningLines;
    for (const char *line : c.parseLines)
        expectedLines << QString::fromUtf8(line);
    const int count = int(c.pictures.size());
    for (int i = 1; i <= count; ++i)
        expectedLines << QStringLiteral(" 正在下载图:[%1/%2]").arg(i).arg(count);
    // Both %1 marks are replaced by the one arg() call. With no pictures the loop above adds
    // nothing and this line reads [0/0], which is still expected.
    expectedLines << QStringLiteral(" 下载完毕:[%1/%1]").arg(count);
    EXPECT_EQ(m_monitor.progressMessages(), expectedLines);
}

INSTANTIATE_TEST_SUITE_P(Pages, ItemPageCases, testing::ValuesIn(kPageCases),
                         [](const testing::TestParamInfo<PageCase> &info) {
                             return caseName(info.param.label);
                         });

// ".jpg_" ends a main picture only within 100 characters of its "src=\""; further on, ".png_"
// is looked for instead.
TEST_F(ItemProcessorTest, MainPictureJpgMarkerReachesOneHundredCharacters)
{
    struct Row { int distance; bool takenAsJpg; };
    for (const Row row : {Row{100, true}, Row{101, false}}) {
        SCOPED_TRACE(row.distance);
        // Each row gets its own monitor and its own page path, so that its last report cannot be
        // mistaken for the other row's. run() is not used because it reports to m_monitor.
        RecordingStatusMonitor monitor;
        const QString head = QStringLiteral("src=\"http://") + host() + QStringLiteral("/m/");
        // The distance is counted from the first character of src=" to the dot of ".jpg_". The
        // host's length varies, so the padding makes up the difference: a 15-character host gives
        // a head of 30, hence 70 letters for distance 100 and 71 for 101.
        const QString pad(row.distance - head.size(), QLatin1Char('a'));
        const QString page = QStringLiteral("<html><img id=\"J_ImgBooth\" ") + head + pad +
                             QStringLiteral(".jpg_1.jpg\"/>b.png_1.png</html>");
        const QByteArray path = QByteArray("/case") + QByteArray::number(row.distance);
        m_server.on(path, Answer::ok(page.toLatin1(), "text/html"));
        processItem(1, m_server.url(QString::fromLatin1(path)), QStringLiteral("主图"),
                    m_runDirectory, m_context, monitor, host());

        // At 101 the first marker is out of reach and the address runs on, through the closing
        // quote and the tag, to the ".png" behind it.
        const QString expected = row.takenAsJpg
                                     ? QStringLiteral("/m/") + pad + QStringLiteral(".jpg")
                                     : QStringLiteral("/m/") + pad + QStringLiteral(".jpg_1.jpg\"/>b.png");
        // The server records the requests of both rows, but this row's picture is the latest one.
        EXPECT_EQ(targets().last(), expected);
        EXPECT_EQ(monitor.progressMessages().last(), QStringLiteral(" 下载完毕:[1/1]"));
    }
}

TEST_F(ItemProcessorTest, EmptyPageMakesTheFolderAndEndsWithZeroOfZero)
{
    m_server.on(kItemPath, Answer::ok(""));
    run(2, QStringLiteral("空页"));
    EXPECT_TRUE(directoryExists(albumFolder(2, QStringLiteral("空页"))));
    EXPECT_TRUE(filesIn(albumFolder(2, QStringLiteral("空页"))).isEmpty());
    // Nothing was found, so no download line appears, yet the item is still closed with an end
    // line and its folder is made.
    EXPECT_EQ(m_monitor.progressMessages(), kOpeningLines + strings({" 下载完毕:[0/0]"}));
    const StatusCall last = m_monitor.callsNamed("reportProgress").back();
    EXPECT_EQ(last.done(), 0);
    EXPECT_EQ(last.total(), 0);
}

TEST_F(ItemProcessorTest, UnreachableItemPageStillEndsTheItem)
{
    // Nothing listens on port 80 of this address: the fetch fails, the page is only error text.
    run(1, QStringLiteral("断网"), QStringLiteral("http://127.255.255.254/item.htm"));
    EXPECT_EQ(m_monitor.progressMessages(), kOpeningLines + strings({" 下载完毕:[0/0]"}));
    EXPECT_TRUE(directoryExists(albumFolder(1, QStringLiteral("断网"))));
}

// Unlike a page without the main block, which ends with [0/0], a block with no src=" after it
// stops the item after the opening lines, with no end line.
TEST_F(ItemProcessorTest, MainBlockWithoutAnySourceEndsSilently)
{
    serveItem(R"(<html><div><img id="J_ImgBooth" data-x="1" /></div></html>)");
    run(1, QStringLiteral("宝贝"));
    EXPECT_EQ(m_monitor.progressMessages(), kOpeningLines);
    EXPECT_EQ(targets(), QStringList{QString::fromLatin1(kItemPath)});
    EXPECT_TRUE(directoryExists(albumFolder(1, QStringLiteral("宝贝"))));
}

TEST_F(ItemProcessorTest, DuplicatePicturesAreSavedTwice)
{
    // The main and the detail address are cut to the same "/m/x.jpg". It is requested twice, and
    // the number and kind in the file name keep the second copy from replacing the first.
    serveItem(R"(<html><img id="J_ImgBooth" src="http://{HOST}/m/x.jpg_1.jpg" />
<a href="#"><img src="http://{HOST}/m/x.jpg_40x40.jpg" /></a></html>)");
    servePictures({"/m/x.jpg"});
    run(1, QStringLiteral("宝贝"));
    EXPECT_EQ(targets(), (QStringList{QString::fromLatin1(kItemPath), "/m/x.jpg", "/m/x.jpg"}));
    EXPECT_EQ(filesIn(albumFolder(1, QStringLiteral("宝贝"))),
              strings({"1主图.jpg", "2细节描述图.jpg"}));
}

// Where a cancel request stops the item: the line after which it arrives, the lines reported,
// and how many pictures were saved.
struct CancelCase
{
    const char *label;
    const char *cancelAfterLine; // nullptr: cancelled before the call
    // When a cancel line is given it is also the last entry here, since nothing may be reported
    // after it.
    std::vector<const char *> lines;
    // Cancelling on "[2/6]" leaves two files, not one: the line precedes the download, and the
    // picture already announced is still finished before the next check.
    int savedPictures;
    // The folder is made even when the cancel comes with the first report, so it is missing only
    // if the item was cancelled before the call.
    bool folderMade;
};

void PrintTo(const CancelCase &c, std::ostream *out) { *out << c.label; }

class ItemCancelCases : public ItemProcessorTest, public testing::WithParamInterface<CancelCase>
{
};

const CancelCase kCancelCases[] = {
    {"before the start", nullptr, {}, 0, false},
    {"while the page is fetched", "开始获取宝贝数据", {"开始获取宝贝数据"}, 0, true},
    {"among the detail pictures", "正在解析细节图:[2]",
     {"开始获取宝贝数据", "开始解析宝贝数据", "开始解析主图:[1]", "正在解析细节图:[2]"}, 0, true},
    {"among the description pictures", "正在解析详细描述图:[5]",
     {"开始获取宝贝数据", "开始解析宝贝数据", "开始解析主图:[1]", "正在解析细节图:[2]",
      "正在解析细节图:[3]", "正在解析细节图:[4]", "正在解析详细描述图:[5]"}, 0, true},
    {"after the second picture", " 正在下载图:[2/6]",
     {"开始获取宝贝数据", "开始解析宝贝数据", "开始解析主图:[1]", "正在解析细节图:[2]",
      "正在解析细节图:[3]", "正在解析细节图:[4]", "正在解析详细描述图:[5]", "正在解析详细描述图:[6]",
      " 正在下载图:[1/6]", " 正在下载图:[2/6]"}, 2, true},
};

TEST_P(ItemCancelCases, StopsAtTheNextCheck)
{
    const CancelCase &c = GetParam();
    serveTypicalItem();
    if (c.cancelAfterLine) {
        const QString line = QString::fromUtf8(c.cancelAfterLine);
        // The line is captured by value, because the monitor uses the condition during run(),
        // after this block and its local string have ended.
        m_monitor.cancelWhen([line](const StatusCall &call) {
            return call.operation == QLatin1String("reportProgress") && call.message() == line;
        });
    } else {
        m_monitor.requestCancel();
    }
    run(1, QStringLiteral("取消"));

    QStringList lines;
    for (const char *line : c.lines)
        lines << QString::fromUtf8(line);
    EXPECT_EQ(m_monitor.progressMessages(), lines);
    const QString folder = albumFolder(1, QStringLiteral("取消"));
    EXPECT_EQ(directoryExists(folder), c.folderMade);
    // For the case without a folder this still holds, as listing a missing folder gives no files.
    EXPECT_EQ(filesIn(folder).size(), c.savedPictures);
    // A cancel before the call must leave no trace: the item is not announced and the server gets
    // no request.
    if (!c.cancelAfterLine) {
        EXPECT_EQ(m_monitor.countOf("itemStarted"), 0);
        EXPECT_TRUE(targets().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Points, ItemCancelCases, testing::ValuesIn(kCancelCases),
                         [](const testing::TestParamInfo<CancelCase> &info) {
                             return caseName(info.param.label);
                         });

TEST_F(ItemProcessorTest, PictureThatCannotBeWrittenIsSkipped)
{
    serveTypicalItem();
    // A folder where the second picture's file would go makes that one file impossible to write.
    const QString folder = albumFolder(1, QStringLiteral("宝贝"));
    ASSERT_TRUE(makeDirectoryTree(folder + QStringLiteral("/2细节描述图.jpg")));
    run(1, QStringLiteral("宝贝"));

    // The picture that could not be written still counts as done, so the end line reaches six.
    EXPECT_EQ(m_monitor.progressMessages().last(), QStringLiteral(" 下载完毕:[6/6]"));
    const QStringList files = filesIn(folder);
    // Six pictures less the blocked one. The folder in its place is not counted, and the saved
    // sixth picture shows that the loop went on past the failure.
    EXPECT_EQ(files.size(), 5) << files.join(",").toStdString();
    EXPECT_FALSE(files.contains(QStringLiteral("2细节描述图.jpg")));
    EXPECT_TRUE(files.contains(QStringLiteral("6详细描述图.gif")));
}

// Names and pages of any kind stay inside the run folder and end the item normally.
struct HostileNameCase
{
    const char *label;
    // A QString and not a char pointer, because some names hold a zero character or half a
    // surrogate pair, which a UTF-8 literal could not carry.
    QString name;
};

void PrintTo(const HostileNameCase &c, std::ostream *out) { *out << c.label; }

class ItemHostileNames : public ItemProcessorTest, public testing::WithParamInterface<HostileNameCase>
{
};

// The long name is 10000 characters of three UTF-8 bytes each, about 30000 bytes, where common
// Linux file systems allow 255 for one name. A lone surrogate has no valid UTF-8 form, and the
// zero character would end a C string before the "/../b" behind it.
const HostileNameCase kHostileNames[] = {
    {"parent_path", QStringLiteral("../../../escape")},
    {"dot_dot", QStringLiteral("..")},
    {"dot", QStringLiteral(".")},
    {"absolute_path", QStringLiteral("/tmp/escape")},
    {"backslashes", QStringLiteral("..\\..\\escape")},
    {"all_unsafe_characters", QStringLiteral("a/b\\c:d*e?f\"g<h>i|j")},
    {"ten_thousand_characters", QString(10000, QChar(0x88C5))},
    {"lone_surrogates", QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDFFF)},
    {"zero_character", QStringLiteral("a") + QChar(0) + QStringLiteral("/../b")},
    {"replacement_characters", QString(3, QChar(0xFFFD))},
    {"empty", QString()},
};

TEST_P(ItemHostileNames, NeverWriteOutsideTheRunFolder)
{
    serveTypicalItem();
    run(1, GetParam().name);
    EXPECT_EQ(m_monitor.progressMessages().last(), QStringLiteral(" 下载完毕:[6/6]"));
    // Pictures land in an album folder below the run folder, never in the run folder itself.
    const QString runFolder = QStringLiteral("run/shop.example/");
    // The prefix is 17 characters long, so the search for a slash starts right behind it.
    // "run/shop.example/x.jpg" has none there, gives -1 and fails; a file inside an album folder
    // passes.
    for (const QString &file : allFiles())
        EXPECT_TRUE(file.startsWith(runFolder) && file.indexOf(QLatin1Char('/'), runFolder.size()) > 0)
            << file.toStdString();
    // The loop above looks at files; these two listings also catch an empty folder made beside the
    // run folder, one level at a time.
    EXPECT_EQ(QDir(m_work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("run")});
    EXPECT_EQ(QDir(m_work.path() + "/run").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("shop.example")});
}

INSTANTIATE_TEST_SUITE_P(Names, ItemHostileNames, testing::ValuesIn(kHostileNames),
                         [](const testing::TestParamInfo<HostileNameCase> &info) {
                             // These labels are already valid test names and are used unchanged.
                             return std::string(info.param.label);
                         });

TEST_F(ItemProcessorTest, PicturesNamedByTheirAddressStayInTheAlbum)
{
    // With the picture's own file name as the body, addresses written to climb out of the folder
    // still land inside it.
    gleanshot::settings_field::store(SettingsStore::instance().settings().fileNamePrefix, QString());
    SettingsStore::instance().settings().fileNameBase = 3;
    // Without a main picture, the six description addresses are the only ones, so [6/6] means that
    // none was dropped, including the one with backslashes and no host.
    serveItem(NO_MAIN_PICTURE DESCRIPTION_SCRIPT,
              R"(var desc='<img src="http://{HOST}/d/..%2F..%2Fx.jpg"><img src="http://{HOST}/d/.."><img src="http://{HOST}/d/."><img src="http://{HOST}/"><img src="..\..\y.jpg"><img src="http://{HOST}/d/)"
              R"(aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.jpg">';)");
    run(1, QStringLiteral("宝贝"));
    EXPECT_EQ(m_monitor.progressMessages().last(), QStringLiteral(" 下载完毕:[6/6]"));
    for (const QString &file : allFiles())
        EXPECT_TRUE(file.startsWith(QStringLiteral("run/shop.example/1宝贝/"))) << file.toStdString();
}

TEST_F(ItemProcessorTest, PageOfArbitraryBytesEndsNormally)
{
    quint32 state = 12345;
    // A linear congruential generator with a fixed seed, so a failure can be repeated. The state
    // is captured by reference, so a later call goes on instead of repeating the bytes. The byte
    // is taken from bits 16 to 23, as the low bits of such a generator repeat quickly.
    auto noise = [&state](int length) {
        QByteArray bytes;
        for (int i = 0; i < length; ++i) {
            state = state * 1103515245u + 12345u;
            const char byte = char(state >> 16);
            bytes.append(byte == 0 ? '\x01' : byte); // a zero byte would end the page text
        }
        return bytes;
    };
    // Markers between the noise make the scans run over it; every address stays on this server.
    const QByteArray origin = "http://" + host().toLatin1() + "/";
    // The leading noise keeps the main block away from position 0, where it would not count. The
    // 40 noise bytes keep ".jpg_" within the 100-character reach: with a 15-character host it
    // begins at most 68 characters from the start of src=". One main and one detail picture give
    // the [2/2] below.
    const QByteArray page = noise(50000) + "id=\"J_ImgBooth\" src=\"" + origin + noise(40) + ".jpg_" +
                            noise(40000) + "<a href=\"#\"><img src=\"" + origin + noise(40) + ".jpg_" +
                            noise(50000);
    m_server.on(kItemPath, Answer::ok(page, "text/html; charset=gbk"));
    run(1, QStringLiteral("噪声"));
    const QStringList lines = m_monitor.progressMessages();
    EXPECT_EQ(lines.last(), QStringLiteral(" 下载完毕:[2/2]")) << lines.join("|").toStdString();
    for (const QString &file : allFiles())
        EXPECT_TRUE(file.startsWith(QStringLiteral("run/shop.example/"))) << file.toStdString();
}

TEST_F(ItemProcessorTest, ItemsOnSeveralWorkersAtOnceKeepTheirOwnPictures)
{
    serveTypicalItem();
    constexpr int kItems = 4;
    std::vector<std::thread> workers;
    // The position is captured by value, since the loop changes it while the threads start.
    // processItem is called directly because run() joins at once, which would make the items run
    // one after another.
    for (int position = 1; position <= kItems; ++position)
        workers.emplace_back([this, position] {
            processItem(position, m_server.url(QString::fromLatin1(kItemPath)),
                        QStringLiteral("宝贝%1").arg(position), m_runDirectory, m_context, m_monitor,
                        host());
        });
    for (std::thread &worker : workers)
        worker.join();

    for (int position = 1; position <= kItems; ++position) {
        SCOPED_TRACE(position);
        const QString name = QStringLiteral("宝贝%1").arg(position);
        EXPECT_EQ(filesIn(albumFolder(position, name)).size(), 6);
        QStringList lines;
        // Reports of the four items arrive interleaved in the shared monitor. Filtering by name
        // restores one item's own sequence, and the index check shows that no report mixes two
        // items.
        for (const StatusCall &call : m_monitor.callsNamed("reportProgress"))
            if (call.item() == name) {
                EXPECT_EQ(call.itemIndex(), position);
                lines << call.message();
            }
        // Two opening lines, six for the pictures found, six downloads and one end line make 15.
        // value(14) returns an empty string when the list is shorter, so the check fails without
        // reading past the end.
        EXPECT_EQ(lines.size(), 15);
        EXPECT_EQ(lines.value(14), QStringLiteral(" 下载完毕:[6/6]"));
    }
}

// The kind names are part of the saved file names, as in "1主图.jpg", so changing one also changes
// the files expected above. A number outside the three kinds gives an empty name.
TEST(PictureKindName, NamesEachKind)
{
    EXPECT_EQ(pictureKindName(kMainPicture), QStringLiteral("主图"));
    EXPECT_EQ(pictureKindName(kDetailPicture), QStringLiteral("细节描述图"));
    EXPECT_EQ(pictureKindName(kDescriptionPicture), QStringLiteral("详细描述图"));
    EXPECT_EQ(pictureKindName(3), QString());
}

} // namespace
