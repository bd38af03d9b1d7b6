/*
 * Keeps a list of cookies in order of arrival and builds the cookie text for an address from it.
 * Additions and removals find their entry through sameIdentity; cookiesFor filters by scheme,
 * expiry, domain and path, then sorts and joins the matches. One mutex guards the list in every
 * method that touches it, so updates and lookups may come from different threads.
 */
#include "gleanshot/app/browser/BrowserCookieCache.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace {

// Value, expiry and flags play no part, so a cookie with a new value still finds its older entry.
bool sameIdentity(const BrowserCookie &a, const BrowserCookie &b)
{
    return a.name == b.name && a.path == b.path
        && a.domain.compare(b.domain, Qt::CaseInsensitive) == 0;
}

QString effectivePath(const QString &path)
{
    return path.isEmpty() ? QStringLiteral("/") : path;
}

// A host-only cookie matches its host alone; a ".domain" cookie the domain and its subdomains.
bool domainMatches(const QString &cookieDomain, const QString &host)
{
    const QString domain = cookieDomain.toLower();
    if (!domain.startsWith(QLatin1Char('.')))
        return host == domain;
    return host == domain.mid(1) || host.endsWith(domain);
}

// The cookie path is the request path, or a prefix of it that ends at a "/".
bool pathMatches(const QString &cookiePath, const QString &requestPath)
{
    if (!requestPath.startsWith(cookiePath))
        return false;
    // "/docs" matches "/docs" and "/docs/a" but not "/docs2". The size test comes first, so at()
    // is reached only when the request path is longer.
    return requestPath.size() == cookiePath.size() || cookiePath.endsWith(QLatin1Char('/'))
        || requestPath.at(cookiePath.size()) == QLatin1Char('/');
}

QUrl parsedAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    // Without a scheme, "example.com/a" would parse as a bare path with no host. Such addresses
    // count as http, so they get no Secure cookies.
    if (trimmed.contains(QStringLiteral("://")))
        return QUrl(trimmed);
    return QUrl(QStringLiteral("http://") + trimmed);
}

QString pairText(const BrowserCookie &cookie)
{
    // A cookie without a name is sent as its value alone, with no "=" in front.
    return cookie.name.isEmpty() ? cookie.value : cookie.name + QLatin1Char('=') + cookie.value;
}

} // namespace

void BrowserCookieCache::cookieAdded(const BrowserCookie &cookie)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto same = std::find_if(m_cookies.begin(), m_cookies.end(),
                                   [&](const BrowserCookie &c) { return sameIdentity(c, cookie); });
    // A replaced cookie keeps its place: among cookies of equal path length the oldest goes first.
    if (same != m_cookies.end())
        *same = cookie;
    else
        m_cookies.push_back(cookie);
}

void BrowserCookieCache::cookieRemoved(const BrowserCookie &cookie)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Removing a cookie that is not cached does nothing.
    std::erase_if(m_cookies, [&](const BrowserCookie &c) { return sameIdentity(c, cookie); });
}

void BrowserCookieCache::clear()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_cookies.clear();
}

int BrowserCookieCache::size() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return int(m_cookies.size());
}

QString BrowserCookieCache::cookiesFor(const QString &address) const
{
    return cookiesFor(address, QDateTime::currentDateTimeUtc());
}

QString BrowserCookieCache::cookiesFor(const QString &address, const QDateTime &now) const
{
    const QUrl url = parsedAddress(address);
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return QString();
    const bool https = url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0;
    const QString requestPath = effectivePath(url.path(QUrl::FullyEncoded));

    // Matches are copied under the lock, so sorting and joining run without holding up other
    // threads.
    std::vector<BrowserCookie> matching;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        for (const BrowserCookie &cookie : m_cookies) {
            // An expiry equal to now already counts as expired; an invalid one never does.
            if ((cookie.secure && !https) || (cookie.expires.isValid() && cookie.expires <= now))
                continue;
            if (domainMatches(cookie.domain, host)
                && pathMatches(effectivePath(cookie.path), requestPath))
                matching.push_back(cookie);
        }
    }
    // The sort must be stable to keep arrival order among equal lengths: "/", "/docs", "/" becomes
    // "/docs" followed by the two "/" cookies in their old order.
    std::stable_sort(matching.begin(), matching.end(),
                     [](const BrowserCookie &a, const BrowserCookie &b) {
                         return effectivePath(a.path).size() > effectivePath(b.path).size();
                     });
    QStringList pairs;
    for (const BrowserCookie &cookie : matching)
        pairs << pairText(cookie);
    return pairs.join(QStringLiteral("; "));
}
