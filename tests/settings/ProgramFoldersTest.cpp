// The program's base name and the folders named after it.
#include "gleanshot/core/ProgramFolders.h"
#include "support/IsolatedHome.h"

#include <gtest/gtest.h>

#include <ostream>

struct BaseNameCase
{
    const char *programPath;
    const char *expected;
    friend void PrintTo(const BaseNameCase &c, std::ostream *os) { *os << c.programPath; }
};

class ModuleBaseName : public testing::TestWithParam<BaseNameCase>
{
};

TEST_P(ModuleBaseName, FollowsTheBaseNameRule)
{
    EXPECT_EQ(moduleBaseNameOf(QString::fromUtf8(GetParam().programPath)),
              QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ModuleBaseName,
    testing::Values(BaseNameCase{"/usr/bin/gleanshot", "gleanshot"},
                    BaseNameCase{"/opt/gleanshot.exe", "gleanshot"},
                    BaseNameCase{"/opt/tool.beta.exe", "tool"},   // cut at the first dot
                    BaseNameCase{"/x/a.b.exe", "a"},
                    BaseNameCase{"/home/u.v/bin/tool", "tool"},   // dots of folders do not count
                    BaseNameCase{"/bin/.hidden", ""},             // a dot right after the slash
                    BaseNameCase{"/程序/采集器.exe", "采集器"},
                    BaseNameCase{"gleanshot", ""},                // no folder at all
                    BaseNameCase{"/gleanshot", ""}));             // index 0 is never looked at

TEST(ProgramFolders, FoldersAreNamedAfterTheProgramInsideTheUserFolders)
{
    IsolatedHome home;
    EXPECT_EQ(moduleBaseName(), QStringLiteral("test_settings"));
    EXPECT_EQ(settingsDirectory(), home.configHome() + QStringLiteral("/test_settings"));
    EXPECT_EQ(defaultDownloadDirectory(), home.documents() + QStringLiteral("/test_settings"));
    // Asking does not create them.
    EXPECT_FALSE(QFileInfo::exists(settingsDirectory()));
    EXPECT_FALSE(QFileInfo::exists(defaultDownloadDirectory()));
}
