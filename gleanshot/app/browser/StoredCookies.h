#pragma once
// The cookies the browser engine kept on disk from earlier runs. The engine reports cookies only
// as they change while it runs, so the cookie cache starts from what the profile's cookie
// database holds (read before the engine opens it).
#include "gleanshot/app/browser/BrowserCookieCache.h"

#include <QString>

#include <vector>

// The cookie database inside a profile folder.
QString storedCookieDatabase(const QString &profileFolder);

// Every lasting cookie of the database (no session cookies), in the order they were made; none
// when the file is missing, locked or not a cookie database.
std::vector<BrowserCookie> readStoredCookies(const QString &databasePath);
