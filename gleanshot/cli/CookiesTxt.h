#pragma once
// A cookie jar read from a Netscape cookies.txt (what browser cookie exporters write), answering
// the crawl's cookie questions as a browser would.
#include "gleanshot/harvest/ICookieSource.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace gleanshot::cli {

struct CookieEntry
{
    QString domain;          // without the leading "."
    bool includeSubdomains = false;
    QString path;
    bool secure = false;
    qint64 expires = 0;      // seconds since 1970; 0: a session cookie, never expired
    QString name;
    QString value;
};

class CookiesTxt : public ICookieSource
{
public:
    // Reads the file's lines: seven tab-separated fields (domain, subdomains flag, path, secure
    // flag, expiry, name, value); "#HttpOnly_" before the domain is dropped, other "#" lines and
    // blank lines are comments. False with `error` (naming the line) when the file cannot be read
    // or a line is not a cookie.
    bool load(const QString &path, QString &error);
    // The same for text already read.
    bool parse(const QString &text, QString &error);

    // Cookies for `address` at the time `now`: host matched exactly or, with the subdomains
    // flag, as a subdomain; path matched by its segments; Secure cookies only for https://;
    // expired ones left out. Longer paths first. "name=value; name=value".
    QString cookiesFor(const QString &address, const QDateTime &now) const;
    QString cookiesFor(const QString &address) const override;

    int size() const { return int(m_cookies.size()); }

private:
    QList<CookieEntry> m_cookies;
};

} // namespace gleanshot::cli
