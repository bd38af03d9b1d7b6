/*
 * Overwrites or removes three locale variables in the constructor and puts back what was there in
 * the destructor. The change is process-wide, so objects must be nested, not overlapped, and no
 * other thread should read the environment meanwhile.
 */
#pragma once
// Locale variables set for one test and restored afterwards.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace charsettest {

class LocaleEnvironment
{
public:
    // nullptr removes a variable.
    LocaleEnvironment(const char *lcAll, const char *lcMessages, const char *lang)
    {
        set("LC_ALL", lcAll);
        set("LC_MESSAGES", lcMessages);
        set("LANG", lang);
    }
    ~LocaleEnvironment()
    {
        for (const Saved &saved : m_saved) {
            if (saved.value)
                setenv(saved.name, saved.value->c_str(), 1);
            else
                unsetenv(saved.name);
        }
    }

private:
    struct Saved {
        const char *name;
        std::optional<std::string> value;
    };

    void set(const char *name, const char *value)
    {
        const char *old = std::getenv(name);
        // Copied because the setenv below may invalidate getenv's pointer; nullopt keeps "unset"
        // apart from "empty".
        m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

    std::vector<Saved> m_saved;
};


} // namespace charsettest
