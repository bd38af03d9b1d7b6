// The cookies of earlier runs, read from a cookie database laid out as the engine writes it.
#include "gleanshot/app/browser/StoredCookies.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// The rows below are inserted without column names, so each value is matched to its column by
// position. A column added, dropped or moved here means changing every INSERT in this file, 18
// values to a row.
const char kEngineSchema[] =
    "CREATE TABLE cookies(creation_utc INTEGER NOT NULL,host_key TEXT NOT NULL,"
    "top_frame_site_key TEXT NOT NULL,name TEXT NOT NULL,value TEXT NOT NULL,"
    "encrypted_value BLOB NOT NULL,path TEXT NOT NULL,expires_utc INTEGER NOT NULL,"
    "is_secure INTEGER NOT NULL,is_httponly INTEGER NOT NULL,last_access_utc INTEGER NOT NULL,"
    "has_expires INTEGER NOT NULL,is_persistent INTEGER NOT NULL,priority INTEGER NOT NULL,"
    "samesite INTEGER NOT NULL,source_scheme INTEGER NOT NULL,source_port INTEGER NOT NULL,"
    "is_same_party INTEGER NOT NULL);";

// 2030-01-01 00:00 UTC in microseconds since 1601-01-01.
constexpr long long k2030 = (1893456000LL + 11644473600LL) * 1000000;

// Creates the database at the path and fills it. It has to return void, because the ASSERT macros
// leave the function with a bare return.
void writeDatabase(const QString &path, const char *rows)
{
    sqlite3 *database = nullptr;
    // SQLite creates a missing file but not a missing folder, so the folder part of the path must
    // exist already.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &database), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(database, kEngineSchema, nullptr, nullptr, nullptr), SQLITE_OK);
    // One call runs all the statements in the text, one after another, split at their semicolons.
    ASSERT_EQ(sqlite3_exec(database, rows, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(database);
}

TEST(StoredCookies, LastingCookiesInTheOrderTheyWereMadeSessionOnesLeftOut)
{
    QTemporaryDir folder;
    const QString path = storedCookieDatabase(folder.path());
    // The creation times are 30, 10 and 20, so neither the order of insertion nor its reverse
    // matches the expected login, wide. The session row has 0 for expires_utc, has_expires and
    // is_persistent.
    const std::string rows =
        "INSERT INTO cookies VALUES(30,'.example.com','','wide','2','','/',"
        + std::to_string(k2030) + ",1,0,0,1,1,1,0,2,443,0);"
        "INSERT INTO cookies VALUES(10,'shop.example.com','','login','yes','','/a',"
        + std::to_string(k2030) + ",0,1,0,1,1,1,0,1,80,0);"
        "INSERT INTO cookies VALUES(20,'shop.example.com','','session','s','','/',0,0,0,0,0,0,1,0,1,80,0);";
    writeDatabase(path, rows.c_str());

    const std::vector<BrowserCookie> cookies = readStoredCookies(path);
    // Fatal, since the checks below index the first two elements.
    ASSERT_EQ(cookies.size(), 2u);
    EXPECT_EQ(cookies[0].name, QStringLiteral("login"));
    EXPECT_EQ(cookies[0].value, QStringLiteral("yes"));
    EXPECT_EQ(cookies[0].domain, QStringLiteral("shop.example.com"));
    EXPECT_EQ(cookies[0].path, QStringLiteral("/a"));
    EXPECT_FALSE(cookies[0].secure);
    EXPECT_TRUE(cookies[0].httpOnly);
    // The stored microseconds are 13537929600 seconds after 1601; less the 11644473600 seconds up
    // to 1970, that leaves 1893456000, which is this date in UTC.
    EXPECT_EQ(cookies[0].expires, QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(cookies[1].name, QStringLiteral("wide"));
    // The leading dot has to survive reading: it marks a cookie for the domain and the hosts below
    // it.
    EXPECT_EQ(cookies[1].domain, QStringLiteral(".example.com"));
    EXPECT_TRUE(cookies[1].secure);
}

TEST(StoredCookies, AMissingOrForeignFileGivesNone)
{
    QTemporaryDir folder;
    // The new folder is empty, so there is no database to open.
    EXPECT_TRUE(readStoredCookies(storedCookieDatabase(folder.path())).empty());
    QFile other(folder.path() + QStringLiteral("/other"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a database at all");
    // Closing writes out the buffered text, so the reader below finds the content on disk.
    other.close();
    EXPECT_TRUE(readStoredCookies(other.fileName()).empty());
}

} // namespace
