// The cookies.txt jar: which cookies a browser would send to which address.
#include "gleanshot/cli/CookiesTxt.h"

#include <gtest/gtest.h>

namespace {

using gleanshot::cli::CookiesTxt;

// Expiry 2000000000 is in 2033; 1000000000 was in 2001.
const char kJar[] =
    "# Netscape HTTP Cookie File\n"
    "# a comment line\n"
    "\n"
    ".taobao.com\tTRUE\t/\tFALSE\t2000000000\tsite\ts1\n"
    "shop.taobao.com\tFALSE\t/\tFALSE\t0\thostonly\th1\n"
    "#HttpOnly_shop.taobao.com\tFALSE\t/\tFALSE\t2000000000\tsession\tx\n"
    "shop.taobao.com\tFALSE\t/search\tFALSE\t2000000000\tdeep\td1\n"
    "shop.taobao.com\tFALSE\t/\tTRUE\t2000000000\tsecure\tsec\n"
    "shop.taobao.com\tFALSE\t/\tFALSE\t1000000000\told\to1\r\n"
    "other.example\tFALSE\t/\tFALSE\t0\tforeign\tf1\n";

TEST(CookiesTxtTest, CookiesGoOnlyWhereABrowserSendsThem)
{
    CookiesTxt jar;
    QString error;
    ASSERT_TRUE(jar.parse(QString::fromLatin1(kJar), error)) << error.toStdString();
    EXPECT_EQ(jar.size(), 7);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);

    const std::pair<const char *, const char *> cases[] = {
        // Longer paths first; no Secure cookie over http; the expired one left out.
        {"http://shop.taobao.com/search.htm?x=1", "site=s1; hostonly=h1; session=x"},
        {"http://shop.taobao.com/search/page", "deep=d1; site=s1; hostonly=h1; session=x"},
        {"http://shop.taobao.com/searching", "site=s1; hostonly=h1; session=x"},
        {"https://shop.taobao.com/", "site=s1; hostonly=h1; session=x; secure=sec"},
        // A domain cookie reaches subdomains and the domain itself; host-only cookies do not.
        {"http://item.taobao.com/item.htm", "site=s1"},
        {"http://taobao.com/", "site=s1"},
        {"http://SHOP.TAOBAO.COM/", "site=s1; hostonly=h1; session=x"},
        // Hosts that only end in the same letters get nothing.
        {"http://faketaobao.com/", ""},
        {"http://shop.taobao.com.evil.example/", ""},
        {"http://other.example/", "foreign=f1"},
        {"http://sub.other.example/", ""},
        {"not an address", ""},
    };
    for (const auto &[address, expected] : cases)
        EXPECT_EQ(jar.cookiesFor(QString::fromLatin1(address), now).toStdString(), std::string(expected))
            << address;

    // After the 2033 expiry only the session cookies are left.
    const QDateTime later = QDateTime::fromSecsSinceEpoch(2100000000, Qt::UTC);
    EXPECT_EQ(jar.cookiesFor(QStringLiteral("http://shop.taobao.com/"), later), QStringLiteral("hostonly=h1"));
}

TEST(CookiesTxtTest, MalformedLinesAreRefused)
{
    const char *const bad[] = {
        "shop.taobao.com\tFALSE\t/\tFALSE\t0\tname\n",             // six fields
        "shop.taobao.com\tMAYBE\t/\tFALSE\t0\tname\tvalue\n",      // bad flag
        "shop.taobao.com\tFALSE\t/\tFALSE\tsoon\tname\tvalue\n",   // bad expiry
        "\tFALSE\t/\tFALSE\t0\tname\tvalue\n",                     // no domain
        "shop.taobao.com\tFALSE\t/\tFALSE\t0\t\tvalue\n",          // no name
    };
    for (const char *line : bad) {
        CookiesTxt jar;
        QString error;
        EXPECT_FALSE(jar.parse(QStringLiteral("# header\n") + QString::fromLatin1(line), error)) << line;
        EXPECT_TRUE(error.startsWith(QStringLiteral("2:"))) << error.toStdString();
        EXPECT_EQ(jar.size(), 0);
    }
}

} // namespace
