/*
 * Derives a Windows language identifier from the process environment. The first locale variable
 * that is set and not empty is cut down to language and territory and looked up in a short table;
 * a name without an entry falls back to US English.
 */
#include "veneerkit/platform/SystemLanguage.h"

#include <QByteArray>

#include <cstdlib>

namespace vk::platform {
namespace {

constexpr quint16 kEnglishUnitedStates = 1033;

struct LocaleLanguage {
    const char *territory;
    quint16 langId;
};

constexpr LocaleLanguage kChineseLocales[] = {
    {"zh_CN", 2052},
    {"zh_SG", 4100},
    {"zh_TW", 1028},
    {"zh_HK", 3076},
};

// The locale that decides the language of messages, as the C library picks it.
QByteArray messageLocale()
{
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(variable);
        // An empty variable counts as unset, so LC_ALL="" still lets LANG decide.
        if (value && *value)
            return QByteArray(value);
    }
    return {};
}

// "zh_CN.UTF-8" and "zh_CN@stroke" both name zh_CN.
QByteArray languageAndTerritory(const QByteArray &locale)
{
    // The earlier separator wins: "zh_CN.UTF-8@stroke" has '.' at 5 and '@' at 11, so 5 characters
    // remain.
    qsizetype end = locale.size();
    for (char separator : {'.', '@'}) {
        const qsizetype at = locale.indexOf(separator);
        if (at >= 0 && at < end)
            end = at;
    }
    return locale.left(end);
}

} // namespace

quint16 systemDefaultLangId()
{
    const QByteArray name = languageAndTerritory(messageLocale());
    for (const LocaleLanguage &entry : kChineseLocales) {
        if (name == entry.territory)
            return entry.langId;
    }
    return kEnglishUnitedStates;
}

} // namespace vk::platform
