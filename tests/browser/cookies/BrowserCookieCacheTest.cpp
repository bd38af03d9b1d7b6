// The cookie cache the crawler reads: which cookies a browser would send to an address (domain,
// path, Secure, expiry), in which order and form, how the store's additions and removals change
// it, and that readers on other threads see whole answers while the store keeps changing it.
#include "gleanshot/app/browser/BrowserCookieCache.h"

#include <QDateTime>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <thread>
#include <vector>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

BrowserCookie cookie(const QString &name, const QString &value, const QString &domain,
                     const QString &path = QStringLiteral("/"))
{
    BrowserCookie c;
    c.name = name;
    c.value = value;
    c.domain = domain;
    c.path = path;
    return c;
}

struct QueryCase
{
    const char *address;
    const char *expected;
};

TEST(BrowserCookieCache, DomainAndPathMatchedAsABrowserDoes)
{
    BrowserCookieCache cache;
    cache.cookieAdded(cookie("host", "1", "shop.example.com"));            // that host only
    cache.cookieAdded(cookie("wide", "2", ".example.com"));                // domain and below
    cache.cookieAdded(cookie("dir", "3", "shop.example.com", "/a"));       // /a, /a/..., not /ab
    cache.cookieAdded(cookie("slash", "4", "shop.example.com", "/b/"));    // /b/... only
    cache.cookieAdded(cookie("other", "5", "127.9.9.9"));

    const QueryCase cases[] = {
        {"http://shop.example.com/", "host=1; wide=2"},
        {"http://SHOP.Example.com/x.htm", "host=1; wide=2"},
        {"http://example.com/", "wide=2"},
        {"http://deep.shop.example.com/", "wide=2"},
        {"http://notexample.com/", ""},
        {"http://example.com.evil/", ""},
        // Longer paths first.
        {"http://shop.example.com/a", "dir=3; host=1; wide=2"},
        {"http://shop.example.com/a/item.htm?id=1", "dir=3; host=1; wide=2"},
        {"http://shop.example.com/ab", "host=1; wide=2"},
        {"http://shop.example.com/b", "host=1; wide=2"},
        {"http://shop.example.com/b/c", "slash=4; host=1; wide=2"},
        {"http://127.9.9.9/search.htm?search=y&v=1", "other=5"},
        // The HTTP client's addresses without a scheme are taken as http.
        {"127.9.9.9/", "other=5"},
        {"", ""},
        {"http://", ""},
    };
    for (const QueryCase &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(cache.cookiesFor(QString::fromLatin1(c.address), kNow), QString::fromLatin1(c.expected));
    }
}

TEST(BrowserCookieCache, SecureOnlyForHttpsExpiredNeverHttpOnlyAlways)
{
    BrowserCookieCache cache;
    BrowserCookie secure = cookie("safe", "s", "h.example");
    secure.secure = true;
    BrowserCookie httpOnly = cookie("hidden", "h", "h.example");
    httpOnly.httpOnly = true;
    BrowserCookie expired = cookie("old", "o", "h.example");
    expired.expires = kNow.addSecs(-1);
    BrowserCookie lasting = cookie("kept", "k", "h.example");
    lasting.expires = kNow.addDays(30);
    for (const BrowserCookie &c : {secure, httpOnly, expired, lasting})
        cache.cookieAdded(c);

    EXPECT_EQ(cache.cookiesFor(QStringLiteral("http://h.example/"), kNow), QStringLiteral("hidden=h; kept=k"));
    EXPECT_EQ(cache.cookiesFor(QStringLiteral("https://h.example/"), kNow),
              QStringLiteral("safe=s; hidden=h; kept=k"));
    // The same cookie once its moment has come.
    EXPECT_EQ(cache.cookiesFor(QStringLiteral("http://h.example/"), kNow.addDays(30)), QStringLiteral("hidden=h"));
}

TEST(BrowserCookieCache, AdditionsReplaceAndRemovalsDropByNameDomainAndPath)
{
    BrowserCookieCache cache;
    cache.cookieAdded(cookie("t", "1", "h.example"));
    cache.cookieAdded(cookie("t", "2", "h.example", "/sub"));
    cache.cookieAdded(cookie("u", "3", "h.example"));
    cache.cookieAdded(cookie("t", "changed", "H.EXAMPLE"));   // same cookie, new value
    EXPECT_EQ(cache.size(), 3);
    EXPECT_EQ(cache.cookiesFor(QStringLiteral("http://h.example/sub"), kNow),
              QStringLiteral("t=2; t=changed; u=3"));

    cache.cookieRemoved(cookie("t", "", "h.example", "/sub"));
    cache.cookieRemoved(cookie("u", "", "other.example"));     // not this one
    EXPECT_EQ(cache.cookiesFor(QStringLiteral("http://h.example/sub"), kNow), QStringLiteral("t=changed; u=3"));

    cache.clear();
    EXPECT_EQ(cache.cookiesFor(QStringLiteral("http://h.example/"), kNow), QString());
}

TEST(BrowserCookieCache, ACookieWithoutNameIsSentAsItsValue)
{
    BrowserCookieCache cache;
    cache.cookieAdded(cookie("", "bare", "h.example"));
    cache.cookieAdded(cookie("n", "", "h.example"));
    EXPECT_EQ(cache.cookiesFor(QStringLiteral("http://h.example/"), kNow), QStringLiteral("bare; n="));
}

// The store changes the cache on one thread while crawler threads read it: every answer is one
// the cache held at some moment (never a torn list), and the fixed cookie is always in it.
TEST(BrowserCookieCache, ReadersOnOtherThreadsSeeWholeAnswers)
{
    BrowserCookieCache cache;
    cache.cookieAdded(cookie("fixed", "f", "h.example"));
    std::atomic<bool> done{false};
    std::atomic<int> badAnswers{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
        readers.emplace_back([&] {
            while (!done.load()) {
                const QString answer = cache.cookiesFor(QStringLiteral("http://h.example/"));
                if (answer != QStringLiteral("fixed=f") && answer != QStringLiteral("fixed=f; churn=c"))
                    ++badAnswers;
            }
        });
    for (int i = 0; i < 5000; ++i) {
        cache.cookieAdded(cookie("churn", "c", "h.example"));
        cache.cookieRemoved(cookie("churn", "", "h.example"));
    }
    done = true;
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(badAnswers.load(), 0);
    EXPECT_EQ(cache.size(), 1);
}

} // namespace
