#pragma once
// Common ground of the browser tests: the engine's start-up flags for this closed machine, an
// isolated home (profile folder, download directory), loopback pages, and bounded waiting while
// the interface thread keeps processing events.
#include "support/RecordingFolderOpener.h"
#include "support/EventWait.h"
#include "support/IsolatedHome.h"
#include "support/LoopbackHttpServer.h"

#include "gleanshot/app/browser/CHtmlCtrl.h"
#include "gleanshot/app/browser/CHtmlShowView.h"
#include "gleanshot/harvest/IFolderOpener.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace gstest {


// Until the page's browser has loaded `address` and the page's address member has followed it.
inline bool waitForPage(CHtmlShowView &view, const QString &address)
{
    return waitUntil([&] {
        return view.browser().GetLocationURL() == address && !view.browser().page()->isLoading()
            && view.address() == address;
    });
}

// Runs a script in the browser's page and waits for its result (an invalid QVariant on time-out).
inline QVariant runScript(CHtmlCtrl &browser, const QString &script)
{
    QVariant result;
    bool done = false;
    browser.page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    waitUntil([&] { return done; });
    return result;
}

// Clicks the element with that id inside the page.
inline void clickInPage(CHtmlCtrl &browser, const QString &id)
{
    runScript(browser, QStringLiteral("document.getElementById('%1').click(); true").arg(id));
}

// A fresh home and one loopback server per test, answering 404 to anything not scripted.
class BrowserTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GS_SKIP_WITHOUT_SERVER(m_server);
        m_server.setDefault(Answer::status(404, {{"Content-Type", "text/html"}}, "not found"));
    }

    IsolatedHome m_home;
    LoopbackHttpServer m_server;
};

} // namespace gstest
