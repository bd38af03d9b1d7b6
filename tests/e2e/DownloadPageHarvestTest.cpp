// The download page against the shop on nginx, as a user works it: type the address of the whole
// shop, of its category or of one item, press "获取宝贝", untick rows, press "开始下载", wait for
// "下载完毕". The run folder then holds exactly one album per ticked row and in it every picture of
// the item, byte for byte the site's file, under the names the naming settings give.
#include "ShopOnNginx.h"

using namespace e2e;

namespace {

struct HarvestCase {
    const char *label;
    int mode; // 0 whole shop, 1 category, 2 single item
    std::function<QString(const gstest::ShopSite &)> address;
    // The items the crawl lists, in list order, each under the name its row shows.
    std::function<QList<gstest::SiteItem>(const gstest::ShopSite &)> items;
    std::set<int> unticked; // list positions
    Naming naming;
};

void PrintTo(const HarvestCase &harvest, std::ostream *out)
{
    *out << harvest.label << " (" << harvest.naming.label << " naming)";
}

// The single-item crawl names its row by the page's title, or "name" on a page without one.
QList<gstest::SiteItem> singleItem(const gstest::ShopSite &site, int index)
{
    gstest::SiteItem item = site.items().at(index);
    item.name = item.pageTitle.isEmpty() ? QStringLiteral("name") : item.pageTitle;
    return {item};
}

const HarvestCase kCases[] = {
    {"WholeShop", 0, [](const gstest::ShopSite &site) { return site.shopAddress(); },
     [](const gstest::ShopSite &site) { return site.shopItems(); }, {4, 7}, defaultNaming()},
    {"WholeShopNumbered", 0, [](const gstest::ShopSite &site) { return site.shopAddress(); },
     [](const gstest::ShopSite &site) { return site.shopItems(); }, {1, 12}, numberedNaming()},
    {"Category", 1, [](const gstest::ShopSite &site) { return site.categoryAddress(); },
     [](const gstest::ShopSite &site) { return site.categoryItems(); }, {1, 3}, defaultNaming()},
    {"CategoryNumbered", 1, [](const gstest::ShopSite &site) { return site.categoryAddress(); },
     [](const gstest::ShopSite &site) { return site.categoryItems(); }, {2, 4}, numberedNaming()},
    // (The single-item crawl reads the typed address without following redirects, so the item
    // listed under a redirecting address is harvested through the listings above.)
    {"SingleItem", 2, [](const gstest::ShopSite &site) { return site.itemAddress(3); },
     [](const gstest::ShopSite &site) { return singleItem(site, 3); }, {}, defaultNaming()},
    {"UntitledItem", 2, [](const gstest::ShopSite &site) { return site.itemAddress(site.untitledItem()); },
     [](const gstest::ShopSite &site) { return singleItem(site, site.untitledItem()); }, {}, numberedNaming()},
};

class DownloadPageHarvestTest : public ShopOnNginx, public testing::WithParamInterface<HarvestCase>
{
};

TEST_P(DownloadPageHarvestTest, EveryTickedItemLandsInItsAlbumByteForByte)
{
    const HarvestCase &harvest = GetParam();
    SettingsStore::instance().update(harvest.naming.apply);
    openDownloadPage();
    const QList<gstest::SiteItem> items = harvest.items(*site);
    ASSERT_TRUE(crawl(harvest.address(*site), harvest.mode, int(items.size())))
        << view->itemList()->GetItemCount() << " rows; " << statusTexts().join(' ').toStdString();
    QStringList expectedRows;
    for (int position = 1; position <= items.size(); ++position)
        expectedRows << QStringLiteral("%1.%2").arg(position).arg(items.at(position - 1).name);
    EXPECT_EQ(rowNames(), expectedRows);

    for (int position : harvest.unticked)
        view->itemList()->SetCheck(position - 1, false);
    monitor.clear();
    ASSERT_TRUE(runToEnd()) << statusTexts().join(' ').toStdString();
    EXPECT_EQ(statusTexts().last(), QStringLiteral("下载完毕"));
    EXPECT_EQ(opener.opened(), QStringList{runFolder()});

    const QMap<QString, QByteArray> expected = expectedRun(items, harvest.unticked, harvest.naming);
    const QMap<QString, QByteArray> written = filesBelow(runFolder());
    EXPECT_EQ(written.keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_TRUE(written.value(it.key()) == it.value()) << it.key().toStdString() << " differs from the site's file";
    QStringList albums = QDir(runFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(albums.size(), items.size() - qsizetype(harvest.unticked.size()));
}

INSTANTIATE_TEST_SUITE_P(Shop, DownloadPageHarvestTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HarvestCase> &info) { return std::string(info.param.label); });

} // namespace
