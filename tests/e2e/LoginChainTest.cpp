// The login chain with the real browser engine: the shop's members-only category answers 403
// unless the cookie of its login page is sent. The browser page shows the shop, the download page
// crawls through the browser page's cookie source: before the login the members pages are
// refused and no row appears; after the login page has been shown in the browser the crawl reads
// every members page, and the run harvests those items.
#include "ShopOnNginx.h"

#include "gleanshot/app/browser/CHtmlShowView.h"
#include "gleanshot/harvest/ICookieSource.h"

using namespace e2e;

namespace {

class LoginChainTest : public ShopOnNginx
{
protected:
    // The members pages logged with this status code.
    QStringList membersAnswers(const QString &status) const
    {
        QStringList lines;
        for (const QString &line : server->loggedAnswers())
            if (line.contains(QStringLiteral(" /members.htm")) && line.endsWith(QLatin1Char(' ') + status))
                lines << line;
        return lines;
    }
};

TEST_F(LoginChainTest, MembersPagesAreReadOnlyAfterTheLoginOnTheBrowserPage)
{
    GS_SKIP_WITHOUT_ENGINE();
    CHtmlShowView browserPage(nullptr, site->shopAddress());
    browserPage.resize(900, 600);
    browserPage.show();
    ASSERT_TRUE(gstest::waitForPage(browserPage, site->shopAddress()));
    const std::shared_ptr<const ICookieSource> cookies = browserPage.cookieSource();
    openDownloadPage(cookies.get());
    const QList<gstest::SiteItem> members = site->membersItems();
    ASSERT_EQ(members.size(), 4);

    // Not logged in: the first members page is refused, nothing is listed.
    ASSERT_TRUE(crawl(site->membersAddress(), 1, 0));
    EXPECT_EQ(membersAnswers(QStringLiteral("403")).size(), 1);
    EXPECT_TRUE(membersAnswers(QStringLiteral("200")).isEmpty());

    browserPage.browser().Navigate(site->loginAddress());
    ASSERT_TRUE(gstest::waitForPage(browserPage, site->loginAddress()));
    ASSERT_TRUE(gstest::waitUntil([&] {
        return cookies->cookiesFor(site->membersAddress()) == QStringLiteral("shoplogin=member-ok");
    })) << cookies->cookiesFor(site->membersAddress()).toStdString();

    ASSERT_TRUE(crawl(site->membersAddress(), 1, int(members.size())))
        << view->itemList()->GetItemCount() << " rows; " << statusTexts().join(' ').toStdString();
    QStringList expectedRows;
    for (int position = 1; position <= members.size(); ++position)
        expectedRows << QStringLiteral("%1.%2").arg(position).arg(members.at(position - 1).name);
    EXPECT_EQ(rowNames(), expectedRows);
    EXPECT_EQ(membersAnswers(QStringLiteral("200")).size(), site->options().membersPages)
        << server->loggedAnswers().join('\n').toStdString();
    EXPECT_EQ(membersAnswers(QStringLiteral("403")).size(), 1) << "no refusal once logged in";

    view->itemList()->SetCheck(1, false);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(statusTexts().last(), QStringLiteral("下载完毕"));
    const QMap<QString, QByteArray> expected = expectedRun(members, {2}, defaultNaming());
    const QMap<QString, QByteArray> written = filesBelow(runFolder());
    EXPECT_EQ(written.keys(), expected.keys());
    EXPECT_TRUE(written == expected);
}

} // namespace
