/*
 * Reads the lasting cookies from a browser profile's SQLite database into BrowserCookie values.
 * readStoredCookies opens the file read-only, runs one fixed query and turns each row into a
 * cookie through cookieOfRow. A failure to open or prepare gives an empty list, not an error.
 */
#include "gleanshot/app/browser/StoredCookies.h"

#include <QFile>

#include <sqlite3.h>

#include <memory>

namespace {

// The engine counts time in microseconds since 1601-01-01 00:00 UTC.
constexpr qint64 kMicrosecondsFrom1601To1970 = 11644473600LL * 1000000;

// Session cookies may be in the file too; the engine drops them when it starts, and so do we.
constexpr char kQuery[] = "SELECT host_key, name, value, path, expires_utc, is_secure, is_httponly "
                          "FROM cookies WHERE is_persistent != 0 AND has_expires != 0 "
                          "ORDER BY creation_utc";

struct DatabaseCloser
{
    void operator()(sqlite3 *database) const { sqlite3_close(database); }
};
struct StatementFinaliser
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};

// The text must be fetched before the byte count: sqlite3_column_text may convert the value, and
// the count then refers to the converted UTF-8. A NULL column gives an empty string.
QString textColumn(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

BrowserCookie cookieOfRow(sqlite3_stmt *statement)
{
    BrowserCookie cookie;
    cookie.domain = textColumn(statement, 0);
    cookie.name = textColumn(statement, 1);
    cookie.value = textColumn(statement, 2);
    cookie.path = textColumn(statement, 3);
    cookie.secure = sqlite3_column_int(statement, 5) != 0;
    cookie.httpOnly = sqlite3_column_int(statement, 6) != 0;
    // For example, 11644473601000000 less the offset leaves 1000000 microseconds, or 1000 ms: one
    // second past 1970-01-01 00:00 UTC.
    const qint64 since1601 = sqlite3_column_int64(statement, 4);
    cookie.expires =
        QDateTime::fromMSecsSinceEpoch((since1601 - kMicrosecondsFrom1601To1970) / 1000, Qt::UTC);
    return cookie;
}

} // namespace

QString storedCookieDatabase(const QString &profileFolder)
{
    return profileFolder + QStringLiteral("/Cookies");
}

std::vector<BrowserCookie> readStoredCookies(const QString &databasePath)
{
    std::vector<BrowserCookie> cookies;
    if (!QFile::exists(databasePath))
        return cookies;
    sqlite3 *opened = nullptr;
    const QByteArray path = QFile::encodeName(databasePath);
    const int openResult = sqlite3_open_v2(path.constData(), &opened, SQLITE_OPEN_READONLY, nullptr);
    // Takes ownership before the result is checked, because SQLite can hand back a handle that
    // needs closing even when opening fails.
    std::unique_ptr<sqlite3, DatabaseCloser> database(opened);
    if (openResult != SQLITE_OK)
        return cookies;
    sqlite3_stmt *prepared = nullptr;
    if (sqlite3_prepare_v2(database.get(), kQuery, -1, &prepared, nullptr) != SQLITE_OK)
        return cookies;
    // Declared after `database` and so destroyed first; sqlite3_close refuses to close a
    // connection that still has statements.
    std::unique_ptr<sqlite3_stmt, StatementFinaliser> statement(prepared);
    // Any result other than a row ends the loop, so an error midway keeps the cookies read so far.
    while (sqlite3_step(statement.get()) == SQLITE_ROW)
        cookies.push_back(cookieOfRow(statement.get()));
    return cookies;
}
