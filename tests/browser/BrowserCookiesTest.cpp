// The browser's cookies as the download view and the crawler get them: set by loopback pages,
// HttpOnly ones included, Secure ones never for http, each host its own, deletions followed.
#include "BrowserTestSupport.h"

#include "gleanshot/app/browser/CHtmlShowView.h"
#include "gleanshot/harvest/ICookieSource.h"

#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <memory>

using gstest::Answer;
using gstest::waitUntil;

namespace {

// Checks what two readers of the browser's cookies answer: the view itself, for the page it shows,
// and its cookie source, for whatever address is asked. The fixture loads one page from each of
// two loopback hosts in the same view, so cookies of both are held while only the second host's
// page is shown. Changes reach the readers with a delay, so each test first polls until an
// expected answer appears and then compares the remaining ones directly.
class BrowserCookiesTest : public gstest::BrowserTest
{
protected:
    void SetUp() override
    {
        gstest::BrowserTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be tested again
        // here before the servers are used.
        if (IsSkipped())
            return;
        GS_SKIP_WITHOUT_SERVER(m_otherHost);
        m_otherHost.on("/set.htm", Answer::status(200, {{"Content-Type", "text/html"},
                                                        {"Set-Cookie", "other=4; path=/"}},
                                                  "<html><body>other host</body></html>"));
        m_server.on("/cookies.htm",
                    Answer::status(200, {{"Content-Type", "text/html"},
                                         {"Set-Cookie", "plain=1; path=/"},
                                         {"Set-Cookie", "hidden=2; path=/; HttpOnly"},
                                         {"Set-Cookie", "safe=3; path=/; Secure"}},
                                   "<html><body>cookies</body></html>"));
        m_view = std::make_unique<CHtmlShowView>(nullptr, m_otherHost.url("/set.htm"));
        m_view->show();
        // The first page must finish before the next navigation, which could otherwise cut it off
        // before other=4 is stored.
        ASSERT_TRUE(gstest::waitForPage(*m_view, m_otherHost.url("/set.htm")));
        m_view->browser().Navigate(m_server.url("/cookies.htm"));
        ASSERT_TRUE(gstest::waitForPage(*m_view, m_server.url("/cookies.htm")));
    }

    gstest::LoopbackHttpServer m_otherHost;
    std::unique_ptr<CHtmlShowView> m_view;
};

TEST_F(BrowserCookiesTest, EachAddressGetsItsOwnHostsCookiesHttpOnlyIncluded)
{
    const std::shared_ptr<const ICookieSource> crawler = m_view->cookieSource();
    ASSERT_TRUE(waitUntil([&] { return m_view->getCookies() == QStringLiteral("plain=1; hidden=2"); }))
        << m_view->getCookies().toStdString();
    // The path and query differ from the shown page's, but path=/ covers them, so the answer is
    // the same.
    EXPECT_EQ(crawler->cookiesFor(m_server.url("/search.htm?search=y&v=1")),
              QStringLiteral("plain=1; hidden=2"));
    EXPECT_EQ(crawler->cookiesFor(m_otherHost.url("/")), QStringLiteral("other=4"));
}

TEST_F(BrowserCookiesTest, ASecureCookieGoesOnlyToHttps)
{
    QNetworkCookie secure("token", "s");
    secure.setDomain(m_server.host());
    secure.setPath(QStringLiteral("/"));
    secure.setSecure(true);
    const QString https = QStringLiteral("https://") + m_server.host() + QStringLiteral("/");
    m_view->browser().profile()->cookieStore()->setCookie(secure, QUrl(https));

    const std::shared_ptr<const ICookieSource> crawler = m_view->cookieSource();
    ASSERT_TRUE(waitUntil([&] { return crawler->cookiesFor(https).contains(QStringLiteral("token=s")); }))
        << crawler->cookiesFor(https).toStdString();
    // The source already knows token=s at this point, so its absence here comes from the http
    // address and not from a late arrival.
    EXPECT_EQ(m_view->getCookies(), QStringLiteral("plain=1; hidden=2"));
    EXPECT_EQ(crawler->cookiesFor(m_server.url("/")), QStringLiteral("plain=1; hidden=2"));
}

TEST_F(BrowserCookiesTest, ACookieDeletedByThePageLeavesBothAnswers)
{
    ASSERT_TRUE(waitUntil([&] { return m_view->getCookies() == QStringLiteral("plain=1; hidden=2"); }));
    // An expiry date in the past makes the engine drop plain; hidden is HttpOnly and out of the
    // script's reach.
    gstest::runScript(m_view->browser(),
                      QStringLiteral("document.cookie = 'plain=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/'; true"));

    EXPECT_TRUE(waitUntil([&] { return m_view->getCookies() == QStringLiteral("hidden=2"); }))
        << m_view->getCookies().toStdString();
    EXPECT_EQ(m_view->cookieSource()->cookiesFor(m_server.url("/")), QStringLiteral("hidden=2"));
    EXPECT_EQ(m_view->cookieSource()->cookiesFor(m_otherHost.url("/")), QStringLiteral("other=4"));
}

} // namespace
