// Pages never open a dialog box: alerts, confirms and prompts are answered "no" without asking,
// and the browser runs on a profile kept on disk in the folder beside the settings folder.
#include "BrowserTestSupport.h"

#include "gleanshot/app/browser/CHtmlShowView.h"
#include "gleanshot/app/browser/StoredCookies.h"

#include "gleanshot/harvest/ICookieSource.h"

#include <QDialog>
#include <QWebEngineProfile>

#include <memory>

using gstest::Answer;
using gstest::waitUntil;

namespace {

using BrowserSilenceTest = gstest::BrowserTest;

// Other windows than the page itself that are visible now.
QStringList otherVisibleWindows(const QWidget *page)
{
    QStringList windows;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != page && window->isVisible())
            windows << QString::fromLatin1(window->metaObject()->className());
    return windows;
}

TEST_F(BrowserSilenceTest, AlertConfirmAndPromptOpenNoDialog)
{
    m_server.on("/dialogs.htm", Answer::ok("<html><head><title>start</title></head><body><script>"
                                           "alert('a');"
                                           "var c = confirm('c');"
                                           "var p = prompt('p', 'given');"
                                           "document.title = 'done:' + c + ':' + p;"
                                           "</script></body></html>"));
    CHtmlShowView view(nullptr, m_server.url("/dialogs.htm"));
    view.show();
    // The script ran to its end, each question answered "no"; nothing else came up meanwhile.
    ASSERT_TRUE(waitUntil([&] { return view.browser().title() == QStringLiteral("done:false:null"); }))
        << view.browser().title().toStdString();
    EXPECT_EQ(otherVisibleWindows(&view), QStringList());
}

TEST_F(BrowserSilenceTest, TheProfileIsKeptBesideTheSettingsFolder)
{
    CHtmlShowView view(nullptr, m_server.url("/"));
    view.show();
    QWebEngineProfile *profile = view.browser().profile();
    ASSERT_NE(profile, nullptr);
    EXPECT_FALSE(profile->isOffTheRecord());
    EXPECT_EQ(profile->persistentStoragePath(), m_home.configHome() + QStringLiteral("/test_browser-browser"));
    EXPECT_EQ(profile->persistentCookiesPolicy(), QWebEngineProfile::AllowPersistentCookies);
}

// A lasting login cookie set in one browser is there for the next one on the same profile folder.
TEST_F(BrowserSilenceTest, ALoginCookieOutlivesTheBrowser)
{
    m_server.on("/login.htm", Answer::status(200, {{"Content-Type", "text/html"},
                                                   {"Set-Cookie", "login=yes; path=/; Max-Age=86400"},
                                                   {"Set-Cookie", "visit=1; path=/"}},
                                             "<html><body>logged in</body></html>"));
    {
        CHtmlShowView first(nullptr, m_server.url("/login.htm"));
        first.show();
        ASSERT_TRUE(gstest::waitForPage(first, m_server.url("/login.htm")));
        ASSERT_TRUE(waitUntil([&] { return first.getCookies() == QStringLiteral("login=yes; visit=1"); }));
    }
    // The next browser on the same profile folder, as after a restart of the program: its cache
    // holds the lasting cookie (the session one ended with the first browser) before it has
    // loaded anything.
    const QString database = storedCookieDatabase(m_home.configHome() + QStringLiteral("/test_browser-browser"));
    ASSERT_TRUE(waitUntil([&] { return !readStoredCookies(database).empty(); }));   // written on closing
    CHtmlCtrl next;
    next.OnInitialUpdate();
    EXPECT_EQ(next.cookieSource()->cookiesFor(m_server.url("/")), QStringLiteral("login=yes"));
}

} // namespace
