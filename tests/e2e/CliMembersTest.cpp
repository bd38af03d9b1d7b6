// gleanshot-cli on the members-only category of the shop on nginx: with the login cookie in a
// cookies.txt the members pages are read and their items harvested byte for byte into the
// window's default names.
#include "ShopOnNginx.h"

#include "cli/CliProcess.h"

using namespace e2e;

namespace {

class CliMembersTest : public ShopOnNginx
{
};

TEST_F(CliMembersTest, TheLoginCookieOfACookiesFileOpensTheMembersPages)
{
    QFile cookies(workPath() + QStringLiteral("/cookies.txt"));
    ASSERT_TRUE(cookies.open(QIODevice::WriteOnly));
    cookies.write("# Netscape HTTP Cookie File\n" + site->shopHost().toLatin1() + "\tFALSE\t/\tFALSE\t0\tshoplogin\tmember-ok\n");
    cookies.close();

    const QList<gstest::SiteItem> members = site->membersItems();
    const CliResult result = CliProcess::run(home.path(), {"download", site->membersAddress(), "--mode", "category",
                                                           "--cookies", cookies.fileName(), "--out", downloadDir(),
                                                           "--description-host", site->descriptionHost()});
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QMap<QString, QByteArray> expected = expectedRun(members, {}, defaultNaming());
    const QMap<QString, QByteArray> written = filesBelow(runFolder());
    EXPECT_EQ(written.keys(), expected.keys());
    EXPECT_TRUE(written == expected);

    int refused = 0, read = 0;
    for (const QString &line : server->loggedAnswers()) {
        if (!line.contains(QStringLiteral(" /members.htm")))
            continue;
        refused += line.endsWith(QStringLiteral(" 403"));
        read += line.endsWith(QStringLiteral(" 200"));
    }
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(read, site->options().membersPages);
}

} // namespace
