#pragma once
// What every command of gleanshot-cli shares: its options, the settings, the cookies, the status
// monitor, Ctrl+C, and the crawl as the download view runs it.
#include "gleanshot/cli/CliOptions.h"
#include "gleanshot/cli/CliStatusMonitor.h"
#include "gleanshot/cli/CookiesTxt.h"
#include "gleanshot/cli/InterruptWatch.h"
#include "gleanshot/harvest/ListingPages.h"

#include <QList>
#include <QString>

namespace gleanshot::cli {

class Console;

// One line of error text on the console: "gleanshot-cli: " and the text.
void printError(Console &console, const QString &text);

// Everything a command shares: the settings, the cookies, the monitor and Ctrl+C.
class Session
{
public:
    Session(const CliOptions &options, Console &console)
        : m_options(options), m_console(console), m_monitor(console),
          m_interrupts([this](int signalNumber) { onSignal(signalNumber); })
    {
    }

    // False (with the error printed) when the settings or cookies cannot be read.
    bool prepare();
    // Crawls the address as the download view does: the items found, in list order, and the
    // shop host. False when the crawl did not end normally.
    bool crawl(QList<ListingItem> &items, QString &shopHost);

    bool interrupted() const { return m_interrupts.firstSignal() != 0; }
    int interruptExitCode() const { return 128 + m_interrupts.firstSignal(); }
    const ICookieSource *cookies() const { return m_options.cookiesFile.isEmpty() ? nullptr : &m_cookies; }
    CliStatusMonitor &monitor() { return m_monitor; }
    Console &console() { return m_console; }
    const CliOptions &options() const { return m_options; }
    // --out (made when missing) or the settings' download directory.
    QString downloadDirectory();

private:
    void onSignal(int signalNumber);

    const CliOptions &m_options;
    Console &m_console;
    CliStatusMonitor m_monitor;
    CookiesTxt m_cookies;
    InterruptWatch m_interrupts;
    int m_signals = 0;
};

} // namespace gleanshot::cli
