#pragma once
// The command line of gleanshot-cli: its commands, their options and the help text.
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace gleanshot::cli {

// Item positions chosen with --only ("2,5,9-12"), counted from 1.
class PositionRanges
{
public:
    // Nothing when the text is not a comma-separated list of N or N-M (1 <= N <= M); `error`
    // then says what is wrong.
    static bool parse(const QString &text, PositionRanges &ranges, QString &error);

    bool isEmpty() const { return m_ranges.isEmpty(); }
    bool contains(int position) const;
    // The highest position named.
    int last() const;

private:
    QList<QPair<int, int>> m_ranges;
};

enum class Command { List, Download, Grab, Help, Version };
enum class ListFormat { Text, JsonLines, Csv };

struct CliOptions
{
    Command command = Command::Help;
    QString address;
    qint32 crawlMode = 0; // ShopCrawler::CrawlMode
    ListFormat format = ListFormat::Text;
    QString outFolder;     // empty: the settings' download directory
    int workers = 0;       // 0: the settings' thread count
    PositionRanges only;   // empty: every item
    bool skipExisting = false;
    int retries = 0;
    int retryPauseMs = 500;
    QString cookiesFile;
    QString settingsFile;  // empty: init.cfg of the window program
    QString reportFile;
    QString descriptionHost; // empty: the marketplace's
};

struct ParsedCommandLine
{
    CliOptions options;
    QString error; // one line; empty when the arguments are good
};

// Reads the arguments after the program name.
ParsedCommandLine parseCommandLine(const QStringList &arguments);

// The text --help prints (also the source of the manual page).
QString helpText();
// The text --version prints.
QString versionText();

} // namespace gleanshot::cli
