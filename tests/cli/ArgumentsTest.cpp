// The command line: bad arguments end with exit code 2 and one clear line, --only ranges, help
// and version.
#include "CliProcess.h"

#include "gleanshot/cli/CliOptions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using gleanshot::cli::PositionRanges;

struct BadArguments
{
    QStringList arguments;
    // Searched for as a substring, so the rest of the wording may change without breaking the
    // case.
    const char *mentions; // the line names what is wrong
};

// Runs the real program once per case. Each bad call must leave standard output empty, so that a
// script reading it never takes an error for data.
TEST(ArgumentsTest, BadArgumentsExitTwoWithOneLine)
{
    QTemporaryDir home;
    // The missing settings and cookies files are named inside the fresh temporary home, so they
    // cannot exist. In "2,,5" the part between the commas is empty, which is why the message
    // quotes ''.
    const BadArguments cases[] = {
        {{}, "no command"},
        {{"fetch", "http://a/"}, "unknown command 'fetch'"},
        {{"download"}, "needs an ADDRESS"},
        {{"list", "http://a/", "http://b/"}, "one address only"},
        {{"list", "http://a/", "--bogus"}, "unknown option '--bogus'"},
        {{"list", "http://a/", "--out", "/tmp"}, "--out is not an option of list"},
        {{"grab", "http://a/", "--only", "1"}, "--only is not an option of grab"},
        {{"download", "http://a/", "--mode", "everything"}, "--mode takes shop, category or item"},
        {{"download", "http://a/", "--workers", "0"}, "--workers takes a number"},
        {{"download", "http://a/", "--workers=abc"}, "--workers takes a number"},
        {{"download", "http://a/", "--retries", "-1"}, "--retries takes a number"},
        {{"download", "http://a/", "--only", "3-1"}, "'3-1'"},
        {{"download", "http://a/", "--only", "2,,5"}, "''"},
        {{"download", "http://a/", "--only", "0"}, "'0'"},
        {{"download", "http://a/", "--out"}, "--out needs a value"},
        {{"download", "http://a/", "--skip-existing=yes"}, "--skip-existing takes no value"},
        {{"download", "http://a/", "--settings", home.filePath("missing.cfg")}, "cannot read the settings file"},
        {{"download", "http://a/", "--cookies", home.filePath("missing.txt")}, "cannot read the cookies file"},
    };
    for (const BadArguments &c : cases) {
        const CliResult result = CliProcess::run(home.path(), c.arguments, 20000);
        const std::string call = c.arguments.join(' ').toStdString();
        // An assertion, not an expectation: without a normal exit the exit code and output below
        // would mean nothing.
        ASSERT_TRUE(result.finished) << call;
        EXPECT_EQ(result.exitCode, 2) << call;
        EXPECT_TRUE(result.out.isEmpty()) << call;
        // With exactly one non-empty line, lastErrorLine() below is the whole message, so prefix
        // and mention are checked on the same line.
        ASSERT_EQ(result.errorLines().size(), 1) << call << ": " << result.err.toStdString();
        EXPECT_TRUE(result.lastErrorLine().startsWith("gleanshot-cli: ")) << call;
        EXPECT_TRUE(result.lastErrorLine().contains(QString::fromUtf8(c.mentions)))
            << call << ": " << result.lastErrorLine().toStdString();
    }
}

TEST(ArgumentsTest, CookiesFileWithABrokenLineIsRefusedNamingTheLine)
{
    QTemporaryDir home;
    QFile cookies(home.filePath("cookies.txt"));
    ASSERT_TRUE(cookies.open(QIODevice::WriteOnly));
    cookies.write("# Netscape HTTP Cookie File\n.shop.example\tTRUE\t/\tFALSE\t0\ta\t1\nnot a cookie\n");
    cookies.close();
    const CliResult result = CliProcess::run(home.path(), {"list", "http://a/", "--cookies", cookies.fileName()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.lastErrorLine().contains(":3: not a cookies.txt line")) << result.err.toStdString();
}

TEST(ArgumentsTest, HelpAndVersionGoToStandardOutput)
{
    QTemporaryDir home;
    // There is no ADDRESS here, which alone would end with exit code 2; --help has to win over
    // that check.
    const CliResult help = CliProcess::run(home.path(), {"download", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: gleanshot-cli list ADDRESS"));
    for (const char *option : {"--skip-existing", "--retries N", "--cookies FILE", "--report FILE.json", "--only LIST"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    const CliResult version = CliProcess::run(home.path(), {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("gleanshot-cli ")) << version.out.toStdString();
}

TEST(ArgumentsTest, OnlyRangesNamePositionsCountedFromOne)
{
    PositionRanges ranges;
    QString error;
    ASSERT_TRUE(PositionRanges::parse(QStringLiteral("2,5,9-12"), ranges, error));
    QList<int> chosen;
    // Starts at 0 and runs to 14 to look past both ends: 0 is no position, and 13 and 14 lie just
    // behind the range 9-12.
    for (int position = 0; position <= 14; ++position)
        if (ranges.contains(position))
            chosen << position;
    EXPECT_EQ(chosen, (QList<int>{2, 5, 9, 10, 11, 12}));
    EXPECT_EQ(ranges.last(), 12);

    // Parts may come in any order, a blank may follow the comma, and 3-3 is a range of one
    // position.
    ASSERT_TRUE(PositionRanges::parse(QStringLiteral("7, 3-3"), ranges, error));
    EXPECT_TRUE(ranges.contains(3));
    EXPECT_TRUE(ranges.contains(7));
    EXPECT_FALSE(ranges.contains(4));

    // In turn: nothing at all, no number, a range open at the end or at the start, a reversed
    // range, an empty last part, two dashes, a range from 0, and a sign.
    for (const char *bad : {"", "a", "1-", "-3", "4-2", "1,", "1-2-3", "0-2", "+3"})
        EXPECT_FALSE(PositionRanges::parse(QString::fromLatin1(bad), ranges, error)) << bad;
}

} // namespace
