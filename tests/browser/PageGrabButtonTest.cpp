// The grab button "下载当前网页图片": one grab per press however quick the second press, the shown
// page's pictures (lazily loaded ones too) saved into the folder named after the page, the button
// back afterwards, and a page closed while its grab runs.
#include "BrowserTestSupport.h"

#include "support/RecordingStatusMonitor.h"

#include "gleanshot/app/browser/CHtmlShowView.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <memory>

using gstest::Answer;
using gstest::waitUntil;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class PageGrabButtonTest : public gstest::BrowserTest
{
protected:
    void SetUp() override
    {
        gstest::BrowserTest::SetUp();
        if (IsSkipped())
            return;
        m_server.on("/grab.htm", Answer::ok("<html><body><p>pictures</p>"
                                            "<img src=\"p1.png\">"
                                            "<img data-lazy=\"lazy/p2.jpg\" src=\"blank.gif\">"
                                            "<IMG SRC=\"http://" + m_server.host().toLatin1() + "/P3.gif\">"
                                            "</body></html>"));
        m_server.on("/p1.png", Answer::ok("picture one", "image/png"));
        m_server.on("/lazy/p2.jpg", Answer::ok("picture two", "image/jpeg"));
        m_server.on("/P3.gif", Answer::ok("picture three", "image/gif"));
        m_server.on("/blank.gif", Answer::ok("blank", "image/gif"));
    }

    void openPage()
    {
        m_view = std::make_unique<CHtmlShowView>(nullptr, m_server.url("/grab.htm"));
        m_view->setStatusMonitor(&m_monitor);
        m_view->setFolderOpener(&m_opener);
        m_view->show();
        ASSERT_TRUE(gstest::waitForPage(*m_view, m_server.url("/grab.htm")));
    }

    QPushButton *grabButton() { return m_view->findChild<QPushButton *>(QStringLiteral("1005")); }
    QString grabFolder() const
    {
        return m_home.documents() + QStringLiteral("/test_browser/") + m_server.host()
            + QStringLiteral("-grab.htm");
    }
    // Requests of the program's own HTTP client (the browser sends its own user agent).
    int clientRequestsFor(const QByteArray &target) const
    {
        const std::vector<QByteArray> requests = m_server.requests();
        return int(std::count_if(requests.begin(), requests.end(), [&](const QByteArray &request) {
            return request.startsWith("GET " + target + " ") && request.contains("User-Agent: Tarnwell/4.0");
        }));
    }

    RecordingStatusMonitor m_monitor;
    gstest::RecordingFolderOpener m_opener;
    std::unique_ptr<CHtmlShowView> m_view;
};

TEST_F(PageGrabButtonTest, TwoQuickPressesStartOneGrabThatSavesEveryPictureOfThePage)
{
    openPage();
    grabButton()->click();
    EXPECT_FALSE(grabButton()->isEnabled());
    EXPECT_TRUE(m_view->isGrabActive());
    grabButton()->click();

    ASSERT_TRUE(waitUntil([&] { return !m_view->isGrabActive(); }));
    EXPECT_TRUE(grabButton()->isEnabled());
    for (const QByteArray target : {"/p1.png", "/lazy/p2.jpg", "/P3.gif"})
        EXPECT_EQ(clientRequestsFor(target), 1) << target.toStdString();
    EXPECT_EQ(clientRequestsFor("/blank.gif"), 0);

    EXPECT_EQ(QDir(grabFolder()).entryList(QDir::Files, QDir::Name),
              (QStringList{"P3.gif", "p1.png", "p2.jpg"}));
    EXPECT_EQ(fileBytes(grabFolder() + "/p1.png"), QByteArray("picture one"));
    EXPECT_EQ(fileBytes(grabFolder() + "/p2.jpg"), QByteArray("picture two"));
    EXPECT_EQ(fileBytes(grabFolder() + "/P3.gif"), QByteArray("picture three"));

    QStringList statusTexts;
    for (const StatusCall &call : m_monitor.callsNamed(QStringLiteral("setStatusText")))
        statusTexts << call.text(0);
    const QString host = m_server.host();
    EXPECT_EQ(statusTexts, (QStringList{"正在下载图片:http://" + host + "/p1.png",
                                        "正在下载图片:http://" + host + "/lazy/p2.jpg",
                                        "正在下载图片:http://" + host + "/P3.gif", "下载完毕"}));
    EXPECT_EQ(m_opener.opened(), QStringList{grabFolder()});
}

TEST_F(PageGrabButtonTest, AnAddressShorterThanSevenCharactersStartsNothing)
{
    openPage();
    m_view->findChild<QLineEdit *>(QStringLiteral("1001"))->setText(QStringLiteral("http:/"));
    m_view->findChild<QPushButton *>(QStringLiteral("1004"))->click();
    ASSERT_EQ(m_view->address(), QStringLiteral("http:/"));
    grabButton()->click();
    EXPECT_TRUE(grabButton()->isEnabled());
    EXPECT_FALSE(m_view->isGrabActive());
    EXPECT_EQ(CHtmlShowView::runningGrabThreads(), 0);
}

TEST_F(PageGrabButtonTest, ClosingThePageWhileItsGrabRunsNeitherHangsNorReportsAfterwards)
{
    m_server.on("/p1.png", Answer::ok("picture one", "image/png").delayed(1500));
    openPage();
    grabButton()->click();
    ASSERT_TRUE(waitUntil([&] { return clientRequestsFor("/p1.png") == 1; }));
    EXPECT_TRUE(m_view->isGrabActive());
    const std::size_t callsBeforeClosing = m_monitor.calls().size();

    m_view.reset();

    // The grab goes on to its end, but nothing of it reaches the monitor or the opener any more.
    ASSERT_TRUE(waitUntil([&] { return CHtmlShowView::runningGrabThreads() == 0; }, 30000));
    EXPECT_EQ(m_monitor.calls().size(), callsBeforeClosing);
    EXPECT_EQ(m_monitor.countOf(QStringLiteral("setStatusText")), 1);
    EXPECT_TRUE(m_opener.opened().isEmpty());
}

// The grab's way back to the page (reports, the folder, the button) without the engine: a page
// never shown has no browser page, so its source is empty and the grab saves nothing, but runs,
// reports and ends as any other. (This one also runs under ThreadSanitizer, where the engine
// cannot.)
TEST_F(PageGrabButtonTest, AGrabOfAnEmptySourceReportsAndGivesTheButtonBack)
{
    CHtmlShowView view(nullptr, m_server.url("/grab.htm"));
    view.setStatusMonitor(&m_monitor);
    view.setFolderOpener(&m_opener);
    auto *button = view.findChild<QPushButton *>(QStringLiteral("1005"));
    button->click();
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !view.isGrabActive(); }));
    EXPECT_TRUE(button->isEnabled());
    ASSERT_EQ(m_monitor.countOf(QStringLiteral("setStatusText")), 1);
    EXPECT_EQ(m_monitor.callsNamed(QStringLiteral("setStatusText")).front().text(0), QStringLiteral("下载完毕"));
    EXPECT_EQ(m_opener.opened(), QStringList{grabFolder()});
    EXPECT_TRUE(waitUntil([] { return CHtmlShowView::runningGrabThreads() == 0; }));
}

} // namespace
