// The browser page's address bar: Enter and "->转到", back and forward, the edit following the
// top-level location after redirects and links, and "app:" addresses that never navigate.
#include "BrowserTestSupport.h"

#include "gleanshot/app/browser/CHtmlShowView.h"
#include "gleanshot/http/IDocumentProcess.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

using gstest::Answer;
using gstest::waitUntil;

namespace {

// Drives the address bar's edit and buttons against scripted loopback pages and judges the result
// by where the browser, the page's address and the edit end up. The fixture opens /a.htm first,
// and the tests move on from there by key, button or link, waiting for each page before the next
// step. One test drops that view and uses a bare recording control instead. A cancelled app:
// address loads nothing that could be waited for, so those tests follow it with an ordinary
// navigation and check what was loaded or requested by then.
QByteArray pageWithBody(const QByteArray &body)
{
    return "<html><head><title>t</title></head><body>" + body + "</body></html>";
}

class BrowserNavigationTest : public gstest::BrowserTest
{
protected:
    void SetUp() override
    {
        gstest::BrowserTest::SetUp();
        if (IsSkipped())
            return;
        // One link opens in place and the other asks for a new window through target='_blank'.
        m_server.on("/a.htm", Answer::ok(pageWithBody("page a <a id='link' href='/linked.htm'>l</a>"
                                                        "<a id='window' href='/b.htm' target='_blank'>w</a>")));
        m_server.on("/b.htm", Answer::ok(pageWithBody("page b")));
        m_server.on("/linked.htm", Answer::ok(pageWithBody("linked")));
        m_server.on("/moved.htm", Answer::redirect(m_server.url("/target.htm").toLatin1()));
        m_server.on("/target.htm", Answer::ok(pageWithBody("target")));
        m_view = std::make_unique<CHtmlShowView>(nullptr, m_server.url("/a.htm"));
        m_view->resize(1000, 700);
        m_view->show();
        // A fatal failure in SetUp keeps gtest from running the test body, so a body can count on
        // /a.htm being shown and standing in the edit.
        ASSERT_TRUE(waitForEdit(m_server.url("/a.htm")));
    }

    QLineEdit *edit() { return m_view->findChild<QLineEdit *>(QStringLiteral("1001")); }
    // A control's object name is its id in decimal, such as "1002" for back, "1003" for forward
    // and "1004" for go.
    QPushButton *button(int id) { return m_view->findChild<QPushButton *>(QString::number(id)); }
    // Until the browser shows that address and the edit has followed it.
    bool waitForEdit(const QString &text)
    {
        // Only the page is waited for; the edit is compared once afterwards, so it must already
        // have followed when the page's address has.
        return gstest::waitForPage(*m_view, text) && edit()->text() == text;
    }
    void pressKey(QWidget *target, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers the key before it returns, so the target's handler has run by then
        // and the event can live on the stack.
        QApplication::sendEvent(target, &press);
    }

    // Destroyed before the base class's server, so the view never outlives the host it loads from.
    std::unique_ptr<CHtmlShowView> m_view;
};

TEST_F(BrowserNavigationTest, EnterGoesToTheTypedAddressAsGoDoes)
{
    edit()->setText(m_server.url("/b.htm"));
    pressKey(edit(), Qt::Key_Return);
    ASSERT_TRUE(waitForEdit(m_server.url("/b.htm")));
    EXPECT_EQ(m_view->browser().GetLocationURL(), m_server.url("/b.htm"));

    edit()->setText(m_server.url("/linked.htm"));
    button(1004)->click();
    EXPECT_TRUE(waitForEdit(m_server.url("/linked.htm")));
    EXPECT_EQ(m_view->address(), m_server.url("/linked.htm"));
}

TEST_F(BrowserNavigationTest, EscapeLeavesThePageAsItIs)
{
    edit()->setText(m_server.url("/b.htm"));
    pressKey(edit(), Qt::Key_Escape);
    // The key goes to the page as well as to the edit, since either could react to Escape by
    // closing or navigating.
    pressKey(m_view.get(), Qt::Key_Escape);
    // Gives work queued by the two keys a turn before the state is checked.
    QApplication::processEvents();
    EXPECT_TRUE(m_view->isVisible());
    EXPECT_EQ(edit()->text(), m_server.url("/b.htm"));
    // The page stays where it was: only "a.htm" was ever asked for.
    EXPECT_EQ(m_view->browser().GetLocationURL(), m_server.url("/a.htm"));
}

TEST_F(BrowserNavigationTest, BackAndForwardWalkTheHistory)
{
    edit()->setText(m_server.url("/b.htm"));
    button(1004)->click();
    ASSERT_TRUE(waitForEdit(m_server.url("/b.htm")));

    button(1002)->click();
    // Forward has an entry to go to only once the step back is complete, hence the wait between
    // the two clicks.
    ASSERT_TRUE(waitForEdit(m_server.url("/a.htm")));
    button(1003)->click();
    EXPECT_TRUE(waitForEdit(m_server.url("/b.htm")));
}

TEST_F(BrowserNavigationTest, TheEditFollowsRedirectsAndLinks)
{
    gstest::clickInPage(m_view->browser(), QStringLiteral("link"));
    ASSERT_TRUE(waitForEdit(m_server.url("/linked.htm")));

    edit()->setText(m_server.url("/moved.htm"));
    button(1004)->click();
    // The edit held /moved.htm when the button was pressed, so it must have been rewritten with
    // the address the redirect led to.
    ASSERT_TRUE(waitForEdit(m_server.url("/target.htm")));

    // A link that asks for a new window opens in this one.
    edit()->setText(m_server.url("/a.htm"));
    button(1004)->click();
    ASSERT_TRUE(waitForEdit(m_server.url("/a.htm")));
    gstest::clickInPage(m_view->browser(), QStringLiteral("window"));
    EXPECT_TRUE(waitForEdit(m_server.url("/b.htm")));
}

// A browser control that records what it was given after "app:" and every finished document.
class RecordingHtmlCtrl : public CHtmlCtrl, public IDocumentProcess
{
public:
    // Both base classes are complete when the constructor body runs, so the object can register
    // itself as its own document receiver.
    RecordingHtmlCtrl() { setDocumentProcess(this); }
    void handleAppAddress(const QString &rest) override { appAddresses << rest; }
    void processDocument(const QString &address) override { documents << address; }
    QStringList appAddresses;
    QStringList documents;
};

TEST_F(BrowserNavigationTest, AppLinksInAnyCaseAreCancelledAndHandedOn)
{
    m_view.reset();
    m_server.on("/app.htm", Answer::ok(pageWithBody("<a id='x' href='App:x'>x</a>"
                                                    "<a id='y' href='APP:y'>y</a>"
                                                    "<a id='after' href='/b.htm'>after</a>")));
    RecordingHtmlCtrl browser;
    browser.resize(400, 300);
    browser.show();
    browser.Navigate(m_server.url("/app.htm"));
    // The links exist only once the page is loaded; the first recorded document marks that moment.
    ASSERT_TRUE(waitUntil([&] { return browser.documents.size() == 1; }));

    gstest::clickInPage(browser, QStringLiteral("x"));
    gstest::clickInPage(browser, QStringLiteral("y"));
    ASSERT_TRUE(waitUntil([&] { return browser.appAddresses.size() == 2; }));
    // The prefix is matched in any case and removed: App:x arrives as "x" and APP:y as "y", in
    // click order.
    EXPECT_EQ(browser.appAddresses, (QStringList{"x", "y"}));
    // A later ordinary link still works, and it is the only document loaded since.
    gstest::clickInPage(browser, QStringLiteral("after"));
    // Accepts more than two, so that an unexpected extra document shows up in the comparison below
    // and not as a time-out here.
    ASSERT_TRUE(waitUntil([&] { return browser.documents.size() >= 2; }));
    EXPECT_EQ(browser.documents,
              (QStringList{m_server.url("/app.htm"), m_server.url("/b.htm")}));
}

TEST_F(BrowserNavigationTest, AppAddressTypedInTheEditGoesNowhere)
{
    edit()->setText(QStringLiteral("aPp:typed"));
    button(1004)->click();
    // Go to b afterwards: once b is shown, the app: request had its turn before it.
    edit()->setText(m_server.url("/b.htm"));
    button(1004)->click();
    ASSERT_TRUE(waitForEdit(m_server.url("/b.htm")));
    const std::vector<QByteArray> targets = m_server.targets();
    // Exactly one request for /b.htm shows that the app: entry did not set off a load of its own
    // there.
    EXPECT_EQ(std::count(targets.begin(), targets.end(), QByteArray("/b.htm")), 1);
    for (const QByteArray &target : targets)
        EXPECT_FALSE(target.contains("typed")) << target.toStdString();
}

} // namespace
