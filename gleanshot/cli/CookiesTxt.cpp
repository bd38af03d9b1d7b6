/*
 * Reads a tab-separated cookies file and builds the Cookie header value for an address. load()
 * hands the file's text to parse(), which replaces the stored cookies or, on a bad line, leaves
 * none. cookiesFor() then filters them by host, path, scheme and expiry, and joins the matches as
 * name=value pairs.
 */
#include "gleanshot/cli/CookiesTxt.h"

#include <QFile>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace gleanshot::cli {

namespace {

const QString kHttpOnlyPrefix = QStringLiteral("#HttpOnly_");

bool domainMatches(const CookieEntry &cookie, const QString &host)
{
    if (host.compare(cookie.domain, Qt::CaseInsensitive) == 0)
        return true;
    return cookie.includeSubdomains
           && host.endsWith(QLatin1Char('.') + cookie.domain, Qt::CaseInsensitive);
}

// A cookie path covers the request path when it is the same, or a prefix ending at a "/".
bool pathMatches(const QString &cookiePath, const QString &requestPath)
{
    if (requestPath == cookiePath)
        return true;
    if (!requestPath.startsWith(cookiePath))
        return false;
    // Here the request path is longer than the cookie path, so at() stays in range. /shop covers
    // /shop/item but not /shopping.
    return cookiePath.endsWith(QLatin1Char('/')) || requestPath.at(cookiePath.size()) == QLatin1Char('/');
}

bool parseFlag(const QString &text, bool &flag)
{
    if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        flag = true;
    else if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        flag = false;
    else
        return false;
    return true;
}

bool parseLine(QString line, CookieEntry &cookie)
{
    // The prefix looks like a comment but marks a real cookie, so it is cut off before the domain
    // is read.
    if (line.startsWith(kHttpOnlyPrefix))
        line.remove(0, kHttpOnlyPrefix.size());
    const QStringList fields = line.split(QLatin1Char('\t'));
    // The name must not be empty, but the value may be: split() keeps empty fields, so a line
    // ending in a tab still has seven.
    if (fields.size() != 7 || fields.at(5).isEmpty())
        return false;
    QString domain = fields.at(0);
    const bool leadingDot = domain.startsWith(QLatin1Char('.'));
    if (leadingDot)
        domain.remove(0, 1);
    bool subdomains = false;
    bool secure = false;
    bool expiryRead = false;
    const qint64 expires = fields.at(4).toLongLong(&expiryRead);
    if (domain.isEmpty() || !expiryRead || !parseFlag(fields.at(1), subdomains)
        || !parseFlag(fields.at(3), secure))
        return false;
    const QString path = fields.at(2).isEmpty() ? QStringLiteral("/") : fields.at(2);
    // A leading dot on the domain includes subdomains even when the flag says FALSE.
    cookie = CookieEntry{domain, subdomains || leadingDot, path, secure, expires, fields.at(5),
                         fields.at(6)};
    return true;
}

} // namespace

bool CookiesTxt::load(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the cookies file %1: %2").arg(path, file.errorString());
        return false;
    }
    if (!parse(QString::fromUtf8(file.readAll()), error)) {
        // The parse error starts with the line number, which gives "path:3: ...".
        error = path + QLatin1Char(':') + error;
        return false;
    }
    return true;
}

bool CookiesTxt::parse(const QString &text, QString &error)
{
    m_cookies.clear();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const bool comment = line.startsWith(QLatin1Char('#')) && !line.startsWith(kHttpOnlyPrefix);
        if (comment || line.trimmed().isEmpty())
            continue;
        CookieEntry cookie;
        if (!parseLine(line, cookie)) {
            error = QStringLiteral("%1: not a cookies.txt line (seven tab-separated fields)").arg(i + 1);
            // One bad line rejects the whole text, including the cookies already read from it.
            m_cookies.clear();
            return false;
        }
        m_cookies.append(cookie);
    }
    return true;
}

QString CookiesTxt::cookiesFor(const QString &address, const QDateTime &now) const
{
    const QUrl url(address.trimmed());
    const QString host = url.host();
    const bool secureAddress = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const QString path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    const qint64 nowSeconds = now.toSecsSinceEpoch();

    QList<const CookieEntry *> matching;
    for (const CookieEntry &cookie : m_cookies) {
        // An expiry of 0 means the cookie has no end date; one equal to the current second has
        // already expired. An address without a host matches nothing.
        if (!host.isEmpty() && domainMatches(cookie, host) && pathMatches(cookie.path, path)
            && (!cookie.secure || secureAddress) && (cookie.expires == 0 || cookie.expires > nowSeconds))
            matching.append(&cookie);
    }
    // Longer paths go first, so the more specific cookie leads when names repeat; the stable sort
    // keeps file order among equal lengths.
    std::stable_sort(matching.begin(), matching.end(), [](const CookieEntry *a, const CookieEntry *b) {
        return a->path.size() > b->path.size();
    });
    QStringList pairs;
    for (const CookieEntry *cookie : matching)
        pairs << cookie->name + QLatin1Char('=') + cookie->value;
    return pairs.join(QStringLiteral("; "));
}

QString CookiesTxt::cookiesFor(const QString &address) const
{
    return cookiesFor(address, QDateTime::currentDateTimeUtc());
}

} // namespace gleanshot::cli
