#pragma once
// The embedded browser's cookies as the program's own HTTP client needs them. The browser's
// cookie store reports every cookie it adds or removes (HttpOnly ones included); the cache keeps
// them and answers, for any address, the cookies a browser would send there. It is filled on the
// interface thread and read from any thread (the crawl, item workers).
//
// The cache itself knows nothing of the browser engine, so it also builds and runs without it.
#include "gleanshot/harvest/ICookieSource.h"

#include <QDateTime>
#include <QString>

#include <mutex>
#include <vector>

// One cookie of the store.
struct BrowserCookie
{
    QString name;
    QString value;
    // With a leading "." the cookie belongs to that domain and every host below it; without,
    // only to exactly that host.
    QString domain;
    QString path;         // "" counts as "/"
    bool secure = false;  // only sent to https:// addresses
    bool httpOnly = false;
    QDateTime expires;    // invalid: a session cookie
};

class BrowserCookieCache final : public ICookieSource
{
public:
    // A cookie the store now holds; it takes the place of a cached one of the same name, domain
    // and path.
    void cookieAdded(const BrowserCookie &cookie);
    // A cookie the store dropped (deleted, expired or overwritten); matched by name, domain, path.
    void cookieRemoved(const BrowserCookie &cookie);
    void clear();
    // How many cookies are cached.
    int size() const;

    // The cookies for `address` as "name=value; name=value": domain and path matched as a
    // browser matches them (longer paths first), Secure ones only for https://, expired ones
    // left out. "" when none match or the address has no host.
    QString cookiesFor(const QString &address) const override;
    // The same at a chosen moment.
    QString cookiesFor(const QString &address, const QDateTime &now) const;

private:
    mutable std::mutex m_mutex;
    std::vector<BrowserCookie> m_cookies;
};
