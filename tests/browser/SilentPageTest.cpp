// Pages never open a dialog box: alerts, confirms and prompts are answered "no" without asking,
// and the browser runs on a profile kept on disk in the folder beside the settings folder.
#include "BrowserTestSupport.h"

#include "gleanshot/app/browser/CHtmlShowView.h"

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

} // namespace
