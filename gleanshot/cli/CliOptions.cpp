/*
 * Turns the command-line arguments into a filled options structure or an error text, and supplies
 * the help and version texts. The parser settles the command first, then looks each option up in a
 * rule table that says which commands accept it, whether it takes a value and how that value is
 * checked and stored. The first error ends the parse and its text is returned with fresh options,
 * so half-filled ones never reach the caller. Position lists such as 2,5,9-12 are parsed into
 * inclusive ranges that can then be queried by position.
 */
#include "gleanshot/cli/CliOptions.h"

#include <QHash>

#include <algorithm>
#include <functional>

namespace gleanshot::cli {

namespace {

// Used for the version line only; the help text spells the program name out itself, so a rename
// has to change both.
const QString kProgram = QStringLiteral("gleanshot-cli");

// Accepts a whole number from 1 up, with spaces around it allowed. toInt would also take "+3", so
// the sign is refused separately. The output is written even on failure (0 for text that is no
// number), so callers must look at the result first.
bool parsePositive(const QString &text, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok && value >= 1 && !text.trimmed().startsWith(QLatin1Char('+'));
}

// Both bounds are inclusive. The value is stored before the range check, so a refused number still
// lands in the option; that does no harm because the parser drops the whole options structure on
// an error.
bool parseCount(const QString &text, int low, int high, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= low && value <= high;
}

// Which option belongs to which command; an option with a value takes the next argument or
// the text after "=".
struct OptionRule
{
    // When false, "--name=text" is an error and apply receives an empty value.
    bool takesValue;
    // The option is refused for a command that is not in this list, before its value is looked at.
    QList<Command> commands;
    // An empty string means success, so an error text must never be empty or the parser would
    // carry on as if the value had been accepted.
    std::function<QString(CliOptions &, const QString &value)> apply; // returns an error or ""
};

// Translates the mode word into the crawl mode number, for example "item" into 2. The match is
// exact, so "Item" is refused.
QString applyMode(CliOptions &options, const QString &value)
{
    static const QHash<QString, qint32> modes{
        {QStringLiteral("shop"), 0}, {QStringLiteral("category"), 1}, {QStringLiteral("item"), 2}};
    // Checked before the lookup because value() gives 0 for an unknown word, which would pass for
    // "shop".
    if (!modes.contains(value))
        return QStringLiteral("--mode takes shop, category or item, not '%1'").arg(value);
    options.crawlMode = modes.value(value);
    return QString();
}

// The table is built on the first call and shared afterwards. Options that write the same field
// overwrite each other in argument order: after "--json --csv" the format is CSV. A new option
// needs its entry here and its lines in helpText, which is not generated from this table.
const QHash<QString, OptionRule> &optionRules()
{
    using C = Command;
    static const QHash<QString, OptionRule> rules{
        {QStringLiteral("--mode"), {true, {C::List, C::Download}, applyMode}},
        {QStringLiteral("--json"),
         {false, {C::List}, [](CliOptions &o, const QString &) { o.format = ListFormat::JsonLines; return QString(); }}},
        {QStringLiteral("--csv"),
         {false, {C::List}, [](CliOptions &o, const QString &) { o.format = ListFormat::Csv; return QString(); }}},
        {QStringLiteral("--out"),
         {true, {C::Download, C::Grab}, [](CliOptions &o, const QString &v) { o.outFolder = v; return QString(); }}},
        {QStringLiteral("--workers"),
         {true, {C::Download}, [](CliOptions &o, const QString &v) {
              // Zero is refused here, while the retry options below accept it.
              return parseCount(v, 1, 100, o.workers)
                         ? QString()
                         : QStringLiteral("--workers takes a number from 1 to 100, not '%1'").arg(v);
          }}},
        {QStringLiteral("--only"),
         {true, {C::Download}, [](CliOptions &o, const QString &v) {
              // The parser's message gets the option's name in front: "--only 0" yields "--only:
              // '0' is not a position (N) or a range (N-M) counted from 1". A repeated --only
              // replaces the earlier list, since parse clears the ranges first.
              QString error;
              return PositionRanges::parse(v, o.only, error) ? QString()
                                                             : QStringLiteral("--only: %1").arg(error);
          }}},
        {QStringLiteral("--skip-existing"),
         {false, {C::Download}, [](CliOptions &o, const QString &) { o.skipExisting = true; return QString(); }}},
        {QStringLiteral("--retries"),
         {true, {C::Download}, [](CliOptions &o, const QString &v) {
              return parseCount(v, 0, 20, o.retries)
                         ? QString()
                         : QStringLiteral("--retries takes a number from 0 to 20, not '%1'").arg(v);
          }}},
        {QStringLiteral("--retry-pause"),
         {true, {C::Download}, [](CliOptions &o, const QString &v) {
              // The upper bound is ten minutes and applies to the given number only, not to the
              // pauses that grow from it.
              return parseCount(v, 0, 600000, o.retryPauseMs)
                         ? QString()
                         : QStringLiteral("--retry-pause takes milliseconds from 0 to 600000, not '%1'").arg(v);
          }}},
        {QStringLiteral("--cookies"),
         {true, {C::List, C::Download, C::Grab}, [](CliOptions &o, const QString &v) { o.cookiesFile = v; return QString(); }}},
        {QStringLiteral("--settings"),
         {true, {C::List, C::Download, C::Grab}, [](CliOptions &o, const QString &v) { o.settingsFile = v; return QString(); }}},
        {QStringLiteral("--report"),
         {true, {C::Download}, [](CliOptions &o, const QString &v) { o.reportFile = v; return QString(); }}},
        {QStringLiteral("--description-host"),
         {true, {C::Download}, [](CliOptions &o, const QString &v) { o.descriptionHost = v; return QString(); }}},
    };
    return rules;
}

// Gives the word as typed, for error messages. Commands that are chosen by an option, such as
// Help, have no word and give an empty string.
QString commandName(Command command)
{
    switch (command) {
    case Command::List:
        return QStringLiteral("list");
    case Command::Download:
        return QStringLiteral("download");
    case Command::Grab:
        return QStringLiteral("grab");
    default:
        return QString();
    }
}

// For commands that need no address: the result skips the address check, and every other option
// keeps its default.
ParsedCommandLine only(Command command)
{
    ParsedCommandLine parsed;
    parsed.options.command = command;
    return parsed;
}

// Starts from a fresh result, so whatever was parsed before the error is lost on purpose.
ParsedCommandLine failure(const QString &error)
{
    ParsedCommandLine parsed;
    parsed.error = error;
    return parsed;
}

} // namespace

// "2,5,9-12" becomes {2,2}, {5,5}, {9,12}. Ranges stay in the given order and may overlap; they
// are neither sorted nor merged. One bad part rejects the whole list and leaves the ranges empty.
bool PositionRanges::parse(const QString &text, PositionRanges &ranges, QString &error)
{
    ranges.m_ranges.clear();
    // Empty parts are kept by split, so an empty text, "1,,3" and a trailing comma all fail below
    // instead of being skipped.
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QStringList ends = part.split(QLatin1Char('-'));
        int low = 0;
        int high = 0;
        // A single number is a range of one: the assignment copies low into high and counts as
        // true because low is at least 1. "5-3" fails on the order, "1-2-3" on its three ends, and
        // "-4" on the empty text before its dash.
        const bool good = ends.size() == 1 ? parsePositive(ends.at(0), low) && (high = low)
                        : ends.size() == 2 && parsePositive(ends.at(0), low)
                              && parsePositive(ends.at(1), high) && low <= high;
        if (!good) {
            error = QStringLiteral("'%1' is not a position (N) or a range (N-M) counted from 1")
                        .arg(part.trimmed());
            ranges.m_ranges.clear();
            return false;
        }
        ranges.m_ranges.append({low, high});
    }
    return true;
}

// Both ends belong to a range, so 9-12 contains 9 and 12. Without ranges no position matches; a
// caller that takes an empty list to mean every item has to test for that itself.
bool PositionRanges::contains(int position) const
{
    return std::any_of(m_ranges.begin(), m_ranges.end(), [position](const QPair<int, int> &range) {
        return position >= range.first && position <= range.second;
    });
}

// The highest position named, or 0 without ranges. All ranges are compared because they are
// unsorted: "9-12,3" gives 12, not 3.
int PositionRanges::last() const
{
    int last = 0;
    for (const auto &range : m_ranges)
        last = std::max(last, range.second);
    return last;
}

// Expects the arguments without the program's own name, since the first one is taken as the
// command. Options and the address may follow it in any order.
ParsedCommandLine parseCommandLine(const QStringList &arguments)
{
    // Looked for anywhere and before all other checks, so help is shown even when the rest of the
    // line is wrong. It also wins over --version.
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h")))
        return only(Command::Help);
    if (arguments.contains(QStringLiteral("--version")))
        return only(Command::Version);
    if (arguments.isEmpty())
        return failure(QStringLiteral("no command given (list, download or grab)"));

    static const QHash<QString, Command> commands{{QStringLiteral("list"), Command::List},
                                                  {QStringLiteral("download"), Command::Download},
                                                  {QStringLiteral("grab"), Command::Grab}};
    const QString first = arguments.first();
    if (!commands.contains(first))
        return failure(QStringLiteral("unknown command '%1' (list, download or grab)").arg(first));

    ParsedCommandLine parsed;
    // A reference, so the rules write straight into the result that is returned.
    CliOptions &options = parsed.options;
    options.command = commands.value(first);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i);
        // Anything that does not begin with two dashes is the address, unless a preceding option
        // has already consumed it as its value.
        if (!argument.startsWith(QStringLiteral("--"))) {
            if (!options.address.isEmpty())
                return failure(QStringLiteral("one address only; '%1' is a second one").arg(argument));
            options.address = argument;
            continue;
        }
        // Only the first "=" separates: "--out=a=b" gives the name "--out" and the value "a=b".
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? argument : argument.left(equals);
        // The search result and the end marker below must come from the same table; optionRules
        // returns the same one on each call.
        const auto rule = optionRules().constFind(name);
        if (rule == optionRules().constEnd())
            return failure(QStringLiteral("unknown option '%1'").arg(name));
        if (!rule->commands.contains(options.command))
            return failure(QStringLiteral("%1 is not an option of %2").arg(name, commandName(options.command)));
        QString value;
        // Text after "=" comes first, even if empty. Otherwise the next argument is consumed
        // whatever it looks like, and the increment of i keeps the loop from reading it again:
        // "--out --csv" sets the folder to "--csv".
        if (rule->takesValue) {
            if (equals >= 0)
                value = argument.mid(equals + 1);
            else if (i + 1 < arguments.size())
                value = arguments.at(++i);
            else
                return failure(QStringLiteral("%1 needs a value").arg(name));
        } else if (equals >= 0) {
            return failure(QStringLiteral("%1 takes no value").arg(name));
        }
        // Values are checked as they are met, so the leftmost faulty argument is the one reported.
        const QString error = rule->apply(options, value);
        if (!error.isEmpty())
            return failure(error);
    }
    // Checked after the loop because the address may stand behind the options.
    if (options.address.isEmpty())
        return failure(QStringLiteral("%1 needs an ADDRESS").arg(commandName(options.command)));
    return parsed;
}

// Written by hand as one literal; option names, command names and defaults stated here have to be
// kept in step with the code.
QString helpText()
{
    return QStringLiteral(
        "Usage: gleanshot-cli list ADDRESS [--mode MODE] [--json|--csv] [--cookies FILE]\n"
        "  or:  gleanshot-cli download ADDRESS [--mode MODE] [--out DIR] [OPTION]...\n"
        "  or:  gleanshot-cli grab ADDRESS [--out DIR] [--cookies FILE]\n"
        "Harvest the product pictures of a marketplace shop without a window: the same crawl,\n"
        "item processing, naming and settings as the gleanshot program.\n"
        "\n"
        "Commands:\n"
        "  list        crawl ADDRESS and print one line per item: position, name, item address,\n"
        "              picture address (tab-separated text, JSON Lines or CSV with a header)\n"
        "  download    crawl ADDRESS, then save the pictures of the chosen items into\n"
        "              DIR/<shop host>/<album folder>, named by the naming settings\n"
        "  grab        fetch the page at ADDRESS and save every picture it shows into\n"
        "              DIR/<folder named after the address>\n"
        "\n"
        "Options:\n"
        "  --mode MODE          shop (the whole shop, the default), category (one category's\n"
        "                       pages) or item (one item page)\n"
        "  --json               list: JSON Lines, one object per item\n"
        "  --csv                list: CSV with a header line\n"
        "  --out DIR            the download directory (default: the one of the settings)\n"
        "  --workers N          items downloaded at the same time (default: the settings' thread\n"
        "                       count)\n"
        "  --only LIST          only the items at these positions, e.g. 2,5,9-12 (counted from 1)\n"
        "  --skip-existing      leave a picture alone when its file is already there\n"
        "  --retries N          fetch a picture again up to N times when its fetch timed out, was\n"
        "                       refused or reset, or was answered 503 or 429 (default 0)\n"
        "  --retry-pause MS     the pause before the first retry; it doubles with each retry\n"
        "                       (default 500)\n"
        "  --cookies FILE       send the cookies of a Netscape cookies.txt to the hosts they\n"
        "                       belong to, during the crawl\n"
        "  --settings FILE      the settings file to read (default: init.cfg of gleanshot); it\n"
        "                       is never written\n"
        "  --report FILE.json   write a report of every item and picture\n"
        "  --description-host HOST\n"
        "                       the server of the item description scripts (default:\n"
        "                       dsc.taobaocdn.com)\n"
        "  --help               print this help and exit\n"
        "  --version            print the version and exit\n"
        "\n"
        "Progress goes to standard error: one live line on a terminal, log lines otherwise.\n"
        "Ctrl+C stops cleanly: waiting items are dropped, running pictures finish.\n"
        "\n"
        "Exit status:\n"
        "  0    every item and picture succeeded\n"
        "  1    some items or pictures failed\n"
        "  2    bad arguments\n"
        "  3    nothing could be done (no items, no run folder, nothing fetched)\n"
        "  130  stopped by Ctrl+C\n"
        "\n"
        "Examples:\n"
        "  gleanshot-cli list http://shop123.taobao.com/ --csv > items.csv\n"
        "  gleanshot-cli download http://shop123.taobao.com/ --out ~/pics --only 1-20 --skip-existing\n");
}

QString versionText()
{
    // GLEANSHOT_VERSION must expand to a string literal, as QStringLiteral accepts nothing else.
    // The line brings its own line break.
    return kProgram + QStringLiteral(" ") + QStringLiteral(GLEANSHOT_VERSION) + QLatin1Char('\n');
}

} // namespace gleanshot::cli
