#pragma once
// Where the crawler takes the cookies it sends: the embedded browser's cookie store in the program,
// a fixed jar in tests and in the command-line harvester.
#include <QString>

class ICookieSource
{
public:
    virtual ~ICookieSource() = default;

    // The cookies that a browser would send to `address`: domain and path matched as a browser
    // matches them, expired cookies left out, a Secure cookie never for an http:// address. In the
    // form "name=value; name=value" (empty when there are none). Callable from any thread. The
    // shop crawl asks before every fetch, for the address it is about to fetch, and sends the
    // text as the client's one cookie entry (nothing when it is empty).
    virtual QString cookiesFor(const QString &address) const = 0;
};
