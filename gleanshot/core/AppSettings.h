#pragma once
// The settings record, stored whole as the 4440 bytes of "init.cfg". Its layout is a file format:
// every field stays at its offset, integers are 32-bit little-endian, and the text fields hold
// NUL-terminated text in the ANSI code page (see veneerkit/platform/CodePage.h).
#include <QByteArray>
#include <QString>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

struct AppSettings
{
    static constexpr int kHistoryEntries = 5;

    std::int32_t threadCount = 5;
    std::int32_t displayMode = 0; // 0 thumbnails, 1 list
    char downloadDir[256] = {};   // empty: the default download directory
    char downloadDirHistory[kHistoryEntries][256] = {};
    char addressHistory[kHistoryEntries][500] = {};
    char fileNamePrefix[64] = "?2";
    char fileNameSuffix[64] = {};
    std::int32_t fileNameBase = 0; // 0 kind name, 1 number, 2 shop host, 3 own file name
    char albumNamePrefix[64] = "?3";
    char albumNameSuffix[64] = {};
    std::int32_t albumNameBase = 0; // 0 item name, otherwise none
    char replaceFrom[64] = {};
    char replaceTo[64] = {};
    std::int32_t timeoutSeconds = 10;
};

static_assert(std::endian::native == std::endian::little, "the record is stored as it lies in memory");
static_assert(std::is_standard_layout_v<AppSettings> && std::is_trivially_copyable_v<AppSettings>);
static_assert(sizeof(AppSettings) == 4440);
static_assert(offsetof(AppSettings, threadCount) == 0);
static_assert(offsetof(AppSettings, displayMode) == 0x4);
static_assert(offsetof(AppSettings, downloadDir) == 0x8);
static_assert(offsetof(AppSettings, downloadDirHistory) == 0x108);
static_assert(offsetof(AppSettings, addressHistory) == 0x608);
static_assert(offsetof(AppSettings, fileNamePrefix) == 0xFCC);
static_assert(offsetof(AppSettings, fileNameSuffix) == 0x100C);
static_assert(offsetof(AppSettings, fileNameBase) == 0x104C);
static_assert(offsetof(AppSettings, albumNamePrefix) == 0x1050);
static_assert(offsetof(AppSettings, albumNameSuffix) == 0x1090);
static_assert(offsetof(AppSettings, albumNameBase) == 0x10D0);
static_assert(offsetof(AppSettings, replaceFrom) == 0x10D4);
static_assert(offsetof(AppSettings, replaceTo) == 0x1114);
static_assert(offsetof(AppSettings, timeoutSeconds) == 0x1154);

// Text fields. A field's text runs to its first zero byte, or to the end of the field when a
// damaged file left none; nothing is ever read or written past a field's width.
namespace gleanshot::settings_field {

// The stored bytes of a field, without the terminator.
QByteArray bytes(const char *field, int width);
// The field's text, converted from the ANSI code page.
QString text(const char *field, int width);
// The ANSI form of text as a field of this width holds it: cut at a character boundary so that
// the terminator still fits.
QByteArray fitted(const QString &text, int width);
// Stores bytes (cut to width - 1 if longer) and zero-fills the rest of the field.
void storeBytes(char *field, int width, const QByteArray &bytes);
// Stores text converted to the ANSI code page, fitted to the field.
void store(char *field, int width, const QString &text);

template <std::size_t N> QByteArray bytes(const char (&field)[N]) { return bytes(field, int(N)); }
template <std::size_t N> QString text(const char (&field)[N]) { return text(field, int(N)); }
template <std::size_t N> void store(char (&field)[N], const QString &value) { store(field, int(N), value); }

} // namespace gleanshot::settings_field
