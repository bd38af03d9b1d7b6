// The shop crawl against loopback shops: the order of fetches and of status texts in the three
// modes, the ends of a crawl (no next link, a failed page, a link back, closing), links that
// need resolving, cookies per fetched host, a crawl started inside a crawl, and very many pages
// on a small stack.
#include "ShopPages.h"

#include "support/IsolatedHome.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingStatusMonitor.h"

#include "gleanshot/core/AppSettings.h"
#include "gleanshot/core/SettingsStore.h"
#include "gleanshot/harvest/ICookieSource.h"
#include "gleanshot/harvest/IPendingItemSink.h"
#include "gleanshot/harvest/ShopCrawler.h"

#include <QFile>
#include <QMap>
#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <thread>

using gstest::Answer;
using gstest::LoopbackHttpServer;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

using Targets = std::vector<QByteArray>;

// The item list's side: what the crawl handed over, in order.
class RecordingSink : public IPendingItemSink
{
public:
    void addPendingItem(QString pictureAddress, QString itemAddress, QString name) override
    {
        items.append({pictureAddress, itemAddress, name});
        // The hook runs after the append, still inside the crawl's own call, so a test can see the
        // new item and call back into the crawler in the middle of a page.
        if (onItem)
            onItem();
    }
    void clearItems() override
    {
        items.clear();
        // Counted separately, because an empty list alone cannot tell how often it was cleared.
        ++clears;
    }

    QList<QStringList> items;
    int clears = 0;
    std::function<void()> onItem;
};

// Cookies by host, asked per address; the addresses asked for are kept.
class FakeCookieSource : public ICookieSource
{
public:
    QString cookiesFor(const QString &address) const override
    {
        // Noted before the lookup, so an address whose host has no cookies is kept as well.
        asked.append(address);
        const QString host = address.mid(7).section(QLatin1Char('/'), 0, 0);
        return byHost.value(host);
    }

    QMap<QString, QString> byHost;
    // Mutable because cookiesFor() is const but still has to record the question.
    mutable QStringList asked;
};

class ShopCrawlerTest : public testing::Test
{
protected:
    void SetUp() override { GS_SKIP_WITHOUT_SERVER(shop); }

    QStringList statusTexts() const
    {
        QStringList texts;
        for (const StatusCall &call : monitor.callsNamed(QStringLiteral("setStatusText")))
            texts.append(call.text(0));
        return texts;
    }

    // Serves `text` (GBK) at `target` of the shop.
    void serve(const QByteArray &target, const QString &text)
    {
        // The charset in the header has to agree with the bytes that gbk() produces, otherwise the
        // Chinese names and titles would not compare equal.
        shop.on(target, Answer::ok(shoppages::gbk(text), "text/html; charset=gbk"));
    }
    QString host() const { return shop.host(); }
    QString url(const char *path) const { return shop.url(QString::fromLatin1(path)); }

    QStringList expectedItem(int page, int entry) const
    {
        // The item address keeps the "&amp;amp;" spelling of the page, so the crawl is expected to
        // hand the href over undecoded. Entry 1 of page 2 has the id 2 * 1000 + 1 = 2001.
        return {shoppages::pictureAddress(host(), page, entry), shoppages::itemAddress(host(), page, entry),
                shoppages::itemName(page, entry)};
    }

    // The order of these members matters. The home exists before the settings store is built and
    // outlives it, and the crawler comes last because it is given the sink, monitor, settings and
    // cookies, and its callback uses the two members just above it.
    IsolatedHome home;
    LoopbackHttpServer shop;
    RecordingStatusMonitor monitor;
    RecordingSink sink;
    SettingsStore settings;
    FakeCookieSource cookies;
    int ended = 0;
    QString statusWhenEnded;
    // The end callback counts its calls and keeps the last status text shown at that moment, which
    // lets a test tell whether the end came before or after the closing text. The crawler must
    // still report itself active while the callback runs.
    ShopCrawler crawler{sink, monitor, settings, &cookies, [this] {
                            ++ended;
                            const auto texts = statusTexts();
                            statusWhenEnded = texts.isEmpty() ? QString() : texts.back();
                            EXPECT_TRUE(crawler.isActive());
                        }};
};

TEST_F(ShopCrawlerTest, WholeShopReadsTheSearchPageAndFollowsNextLinks)
{
    // This page holds a photo block of its own. In whole-shop mode it must yield no item, since
    // the items are read from the search page onwards.
    serve("/shop.htm", QStringLiteral("<html>首页 <dt class=\"photo\"><a href=\"x\"><img src=\"y\" alt=\"not read\"></dt>"));
    // The first search address comes from no link on the typed page; the crawl has to build it
    // from the host. The later ones are written with "&amp;amp;" in the href and must be requested
    // with a plain "&".
    serve("/search.htm?search=y&v=1",
          shoppages::listingPage(host(), 1, 3, QStringLiteral("http://%1/search.htm?search=y&amp;pageNo=2").arg(host())));
    serve("/search.htm?search=y&pageNo=2",
          shoppages::listingPage(host(), 2, 3, QStringLiteral("http://%1/search.htm?search=y&amp;pageNo=3").arg(host())));
    serve("/search.htm?search=y&pageNo=3", shoppages::listingPage(host(), 3, 2, std::nullopt));
    // Something left in the list shows that a new crawl clears it: without the clearing there
    // would be nine items below instead of eight.
    sink.items.append({"left from the crawl before"});

    // The blanks around the address must not reach the request, though the history keeps them.
    const QString typed = QStringLiteral("  ") + url("/shop.htm") + QStringLiteral(" ");
    ASSERT_TRUE(crawler.fetchItems(typed, ShopCrawler::WholeShop));

    EXPECT_EQ(shop.targets(), (Targets{"/shop.htm", "/search.htm?search=y&v=1", "/search.htm?search=y&pageNo=2",
                                       "/search.htm?search=y&pageNo=3"}));
    EXPECT_THAT(statusTexts(), ElementsAre("开始读取网页信息", "开始解析网页信息", "正在获取第1页宝贝图片信息",
                                           "正在获取第2页宝贝图片信息", "正在获取第3页宝贝图片信息", "信息读取完毕"));
    EXPECT_EQ(sink.clears, 1);
    ASSERT_EQ(sink.items.size(), 8);
    EXPECT_EQ(sink.items[0], expectedItem(1, 1));
    // The pages hold 3, 3 and 2 entries, so indexes 0 to 2 belong to page 1, 3 to 5 to page 2, and
    // 6 and 7 to page 3.
    EXPECT_EQ(sink.items[3], expectedItem(2, 1));
    EXPECT_EQ(sink.items[7], expectedItem(3, 2));
    EXPECT_EQ(ended, 1);
    // In this mode the closing text is already shown when the callback runs; a single item has it
    // the other way round.
    EXPECT_EQ(statusWhenEnded, QStringLiteral("信息读取完毕"));
    EXPECT_EQ(crawler.pageCount(), 3);
    EXPECT_EQ(crawler.shopHost(), host());
    EXPECT_FALSE(crawler.isActive());

    // The address went into the history as it was typed, and the settings file was written.
    EXPECT_EQ(gleanshot::settings_field::text(settings.settings().addressHistory[0]), typed);
    EXPECT_TRUE(QFile::exists(settings.settingsFilePath()));
}

TEST_F(ShopCrawlerTest, CategoryReadsTheTypedPageAsPageOne)
{
    // The typed page is itself the first listing, so there is no search page and no separate
    // parsing text. The next link is a bare path that has to be completed with the host.
    serve("/category-7.htm", shoppages::listingPage(host(), 1, 2, QStringLiteral("/category-7.htm?pageNo=2")));
    serve("/category-7.htm?pageNo=2", shoppages::listingPage(host(), 2, 1, std::nullopt));

    ASSERT_TRUE(crawler.fetchItems(url("/category-7.htm"), ShopCrawler::Category));

    EXPECT_EQ(shop.targets(), (Targets{"/category-7.htm", "/category-7.htm?pageNo=2"}));
    EXPECT_THAT(statusTexts(), ElementsAre("开始读取网页信息", "正在获取第1页宝贝图片信息", "正在获取第2页宝贝图片信息",
                                           "信息读取完毕"));
    EXPECT_THAT(sink.items, ElementsAre(expectedItem(1, 1), expectedItem(1, 2), expectedItem(2, 1)));
    EXPECT_EQ(ended, 1);
}

TEST_F(ShopCrawlerTest, SingleItemQueuesTheLoaderBeforeItsLastStatus)
{
    // The name is expected from the title and the picture from the J_ImgBooth block. The picture
    // address is handed over with its size ending still on it.
    serve("/item.htm?id=42", QStringLiteral("<html><head><title>新款 连衣裙</title></head><body>"
                                            "<div id=\"J_ImgBooth\"><img src=\"http://img/42.jpg_310x310.jpg\"></div>"));

    ASSERT_TRUE(crawler.fetchItems(url("/item.htm?id=42"), ShopCrawler::SingleItem));

    EXPECT_EQ(shop.targets(), (Targets{"/item.htm?id=42"}));
    EXPECT_THAT(statusTexts(), ElementsAre("开始读取网页信息", "正在获取宝贝图片信息", "信息读取完毕"));
    EXPECT_THAT(sink.items, ElementsAre(QStringList{"http://img/42.jpg_310x310.jpg", url("/item.htm?id=42"),
                                                    QStringLiteral("新款 连衣裙")}));
    EXPECT_EQ(ended, 1);
    // The callback ran while the fetching text was still the latest one, so whatever it starts is
    // queued before the closing text appears.
    EXPECT_EQ(statusWhenEnded, QStringLiteral("正在获取宝贝图片信息"));
}

TEST_F(ShopCrawlerTest, PageThatCannotBeFetchedEndsTheCrawlWithWhatWasFound)
{
    QString goneAddress;
    {
        // The server lives only in this block. It supplies a well-formed address with a real port,
        // and leaving the block closes that port, so the fetch of page 2 fails.
        LoopbackHttpServer gone;
        goneAddress = gone.url(QStringLiteral("/list.htm?pageNo=2"));
    } // nothing listens there any more
    serve("/list.htm", shoppages::listingPage(host(), 1, 2, goneAddress));

    ASSERT_TRUE(crawler.fetchItems(url("/list.htm"), ShopCrawler::Category));

    // The page that failed still gets its own status text and the crawl closes normally, but only
    // the two items of page 1 were found.
    EXPECT_THAT(statusTexts(), ElementsAre("开始读取网页信息", "正在获取第1页宝贝图片信息", "正在获取第2页宝贝图片信息",
                                           "信息读取完毕"));
    EXPECT_EQ(sink.items.size(), 2);
    EXPECT_EQ(ended, 1);
}

TEST_F(ShopCrawlerTest, WholeShopWithoutHostEndsOnce)
{
    // With no host neither the typed page nor the search page can be fetched. The texts still run
    // through to the closing one, and two failures in a row must not report the end twice.
    ASSERT_TRUE(crawler.fetchItems(QStringLiteral("http://"), ShopCrawler::WholeShop));

    EXPECT_TRUE(shop.targets().empty());
    EXPECT_THAT(statusTexts(), ElementsAre("开始读取网页信息", "开始解析网页信息", "正在获取第1页宝贝图片信息",
                                           "信息读取完毕"));
    EXPECT_EQ(ended, 1);
}

TEST_F(ShopCrawlerTest, LinkBackToAFetchedPageEndsNormally)
{
    struct Case
    {
        const char *what;
        std::vector<std::pair<QByteArray, QString>> pages; // target, next link
        Targets fetched;
        // Listings read before the link back is noticed; the repeated page is neither fetched nor
        // counted again.
        int pages_read;
    };
    // In the last case the link "/c.htm?p=1&amp;amp;q=2" becomes "/c.htm?p=1&q=2" once decoded,
    // which is the page just read. Comparing the raw spelling would miss that and fetch the page
    // again.
    const Case cases[] = {
        {"last page links to itself", {{"/self.htm", "/self.htm"}}, {"/self.htm"}, 1},
        {"two pages link to each other",
         {{"/a.htm", "/b.htm"}, {"/b.htm", "http://HOST/a.htm"}}, {"/a.htm", "/b.htm"}, 2},
        {"&amp; spelling of a fetched page", {{"/c.htm?p=1&q=2", "/c.htm?p=1&amp;q=2"}}, {"/c.htm?p=1&q=2"}, 1},
    };
    for (const Case &c : cases) {
        // A new server for each case starts with an empty list of targets, so one case cannot add
        // to the next one's fetches.
        LoopbackHttpServer loop;
        for (const auto &[target, link] : c.pages) {
            // The port is known only once the server is running, so the table writes HOST and it
            // is filled in here, on a copy because the case is const.
            const QString resolved = QString(link).replace(QStringLiteral("HOST"), loop.host());
            loop.on(target, Answer::ok(shoppages::gbk(shoppages::listingPage(loop.host(), 1, 1, resolved)),
                                       "text/html; charset=gbk"));
        }
        // The crawler, monitor and counter are shared by the cases. The recorded texts and the
        // count are reset by hand, while the crawler itself has to forget its fetched pages and
        // page count when it starts again.
        monitor.clear();
        ended = 0;
        const QString first = loop.url(QString::fromLatin1(c.pages.front().first));
        ASSERT_TRUE(crawler.fetchItems(first, ShopCrawler::Category)) << c.what;

        EXPECT_EQ(loop.targets(), c.fetched) << c.what;
        EXPECT_EQ(crawler.pageCount(), c.pages_read) << c.what;
        EXPECT_EQ(statusTexts().back(), QStringLiteral("信息读取完毕")) << c.what;
        EXPECT_EQ(ended, 1) << c.what;
    }
}

TEST_F(ShopCrawlerTest, RelativeAndBlankPaddedLinksAreFollowed)
{
    // Each page uses another form of link. This one is a path from the root with blanks around it,
    // which have to be trimmed before it is resolved.
    serve("/shop/list.htm", shoppages::listingPage(host(), 1, 1, QStringLiteral("  /shop/list.htm?pageNo=2 ")));
    // A link without a leading slash is resolved against the folder of the page holding it: from
    // "/shop/list.htm?pageNo=2" it leads to "/shop/list.htm?pageNo=3".
    serve("/shop/list.htm?pageNo=2", shoppages::listingPage(host(), 2, 1, QStringLiteral("list.htm?pageNo=3")));
    // A link starting with two slashes names the host but no scheme, and takes the scheme of the
    // current page.
    serve("/shop/list.htm?pageNo=3",
          shoppages::listingPage(host(), 3, 1, QStringLiteral("//%1/shop/list.htm?pageNo=4").arg(host())));
    serve("/shop/list.htm?pageNo=4", shoppages::listingPage(host(), 4, 1, std::nullopt));

    ASSERT_TRUE(crawler.fetchItems(url("/shop/list.htm"), ShopCrawler::Category));

    EXPECT_EQ(shop.targets(), (Targets{"/shop/list.htm", "/shop/list.htm?pageNo=2", "/shop/list.htm?pageNo=3",
                                       "/shop/list.htm?pageNo=4"}));
    EXPECT_EQ(crawler.pageCount(), 4);
    EXPECT_EQ(ended, 1);
}

TEST_F(ShopCrawlerTest, EachHostGetsOnlyItsOwnCookies)
{
    LoopbackHttpServer other;
    // SetUp checks only the fixture's own server, so the second one is checked here.
    ASSERT_TRUE(other.isListening());
    // Only the shop has cookies. The pages lead from the shop to the other host, on to a second
    // page there, and back to the shop, so the cookies must be dropped on leaving and be present
    // again on return.
    cookies.byHost[host()] = QStringLiteral("session=s1; login=yes");
    serve("/list.htm", shoppages::listingPage(host(), 1, 1, other.url(QStringLiteral("/list.htm?pageNo=2"))));
    other.on("/list.htm?pageNo=2", Answer::ok(shoppages::gbk(shoppages::listingPage(
                                                  other.host(), 2, 1, other.url(QStringLiteral("/list.htm?pageNo=3")))),
                                              "text/html; charset=gbk"));
    other.on("/list.htm?pageNo=3", Answer::ok(shoppages::gbk(shoppages::listingPage(
                                                  other.host(), 3, 1, shop.url(QStringLiteral("/list.htm?pageNo=4")))),
                                              "text/html; charset=gbk"));
    serve("/list.htm?pageNo=4", shoppages::listingPage(host(), 4, 1, std::nullopt));

    ASSERT_TRUE(crawler.fetchItems(url("/list.htm"), ShopCrawler::Category));

    const auto shopRequests = shop.requests();
    ASSERT_EQ(shopRequests.size(), 2u);
    for (const QByteArray &request : shopRequests)
        EXPECT_THAT(request.toStdString(), HasSubstr("\r\nCookie: session=s1; login=yes; \r\n"));
    const auto otherRequests = other.requests();
    ASSERT_EQ(otherRequests.size(), 2u);
    for (const QByteArray &request : otherRequests) {
        EXPECT_THAT(request.toStdString(), Not(HasSubstr("Cookie:")));
        EXPECT_THAT(request.toStdString(), HasSubstr("User-Agent: Tarnwell/4.0"));
    }
    // The source is asked once for each fetched page, in fetch order, including the pages whose
    // host has no cookies.
    EXPECT_EQ(cookies.asked, (QStringList{url("/list.htm"), other.url(QStringLiteral("/list.htm?pageNo=2")),
                                          other.url(QStringLiteral("/list.htm?pageNo=3")), url("/list.htm?pageNo=4")}));
}

TEST_F(ShopCrawlerTest, StartsAndDocumentsFromOutsideTheCrawlAreIgnored)
{
    serve("/list.htm", shoppages::listingPage(host(), 1, 2, QStringLiteral("/list.htm?pageNo=2")));
    serve("/list.htm?pageNo=2", shoppages::listingPage(host(), 2, 1, std::nullopt));
    serve("/other.htm", shoppages::listingPage(host(), 9, 1, std::nullopt));
    std::vector<bool> nestedStarts;
    // The hook fires for each of the three items, in the middle of their page, so a nested start
    // and a foreign document are tried three times.
    sink.onItem = [&] {
        nestedStarts.push_back(crawler.fetchItems(url("/other.htm"), ShopCrawler::Category));
        crawler.processDocument(url("/other.htm")); // not the page the client holds
    };

    ASSERT_TRUE(crawler.fetchItems(url("/list.htm"), ShopCrawler::Category));

    EXPECT_EQ(nestedStarts, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(shop.targets(), (Targets{"/list.htm", "/list.htm?pageNo=2"}));
    // A refused start must leave the list alone. One that cleared it before being turned away
    // would raise this count and lose items already found.
    EXPECT_EQ(sink.clears, 1);
    EXPECT_EQ(sink.items.size(), 3);
    EXPECT_EQ(crawler.pageCount(), 2);
    EXPECT_EQ(ended, 1);

    // The hook is removed first because the crawl started below would fire it again.
    sink.onItem = nullptr;
    crawler.processDocument(url("/list.htm?pageNo=2")); // the client's page, but the crawl is over
    EXPECT_EQ(sink.items.size(), 3);
    EXPECT_EQ(crawler.pageCount(), 2);
    EXPECT_TRUE(crawler.fetchItems(url("/other.htm"), ShopCrawler::Category)); // once it has ended
    // The new crawl cleared the three earlier items, so only the single entry of page 9 is left.
    EXPECT_EQ(sink.items, QList<QStringList>{expectedItem(9, 1)});
}

TEST_F(ShopCrawlerTest, ClosingStopsAtTheNextPageBoundary)
{
    serve("/search.htm?search=y&v=1", shoppages::listingPage(host(), 1, 1, QStringLiteral("/p2.htm")));
    serve("/p2.htm", shoppages::listingPage(host(), 2, 1, QStringLiteral("/p3.htm")));
    serve("/p3.htm", shoppages::listingPage(host(), 3, 1, std::nullopt));
    // The flag goes up when the text for page 2 is shown. By then /p2.htm has been fetched, so the
    // crawl stops before asking for /p3.htm.
    monitor.raiseWhen(RecordingStatusMonitor::Flag::Closing, [](const StatusCall &call) {
        return call.operation == QLatin1String("setStatusText") && call.text(0) == QStringLiteral("正在获取第2页宝贝图片信息");
    });

    ASSERT_TRUE(crawler.fetchItems(url("/"), ShopCrawler::WholeShop));

    EXPECT_EQ(shop.targets(), (Targets{"/", "/search.htm?search=y&v=1", "/p2.htm"}));
    EXPECT_THAT(statusTexts(), Not(testing::Contains(QStringLiteral("信息读取完毕"))));
    // A crawl stopped by closing shows no closing text and never calls the end callback, yet it
    // must not stay active.
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(crawler.isActive());
}

TEST_F(ShopCrawlerTest, ClosingAbandonsASlowPageWithinASecond)
{
    serve("/list.htm", shoppages::listingPage(host(), 1, 1, QStringLiteral("/slow.htm")));
    // The answer is held back for 30 seconds, far beyond the limits below, so the crawl can only
    // return in time by giving up the request.
    shop.on("/slow.htm", Answer::ok("<html>late</html>").keptOpen().delayed(30000));
    std::atomic<bool> returned{false};
    // The crawl blocks its thread while it waits for the page, so it runs on one of its own and
    // this thread is free to raise the flag.
    std::thread crawl([&] {
        crawler.fetchItems(url("/list.htm"), ShopCrawler::Category);
        returned = true;
    });
    // The second request is the slow page, so from here on the crawl is waiting for its answer.
    ASSERT_TRUE(shop.waitForRequests(2));

    const auto closedAt = std::chrono::steady_clock::now();
    monitor.setFlag(RecordingStatusMonitor::Flag::Closing, true);
    // The ten-second limit ends the polling even if the crawl ignores the flag. The time is taken
    // before the join, so it measures the crawl's return and not the clean-up.
    while (!returned && std::chrono::steady_clock::now() - closedAt < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto waited = std::chrono::steady_clock::now() - closedAt;
    crawl.join();

    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 1000);
    // Page 2 has no text although its request was sent, because the text comes only after the
    // fetch and this one was abandoned.
    EXPECT_THAT(statusTexts(), ElementsAre("开始读取网页信息", "正在获取第1页宝贝图片信息"));
    EXPECT_EQ(ended, 0);
    // What page 1 had already delivered stays in the list.
    EXPECT_EQ(sink.items.size(), 1);
}

// Runs `body` on a thread with a stack of `stackBytes` and waits for it.
void runOnSmallStack(size_t stackBytes, const std::function<void()> &body)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // The size has to be set before the thread is created, since the attributes are only read at
    // that point.
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer that pthread_create takes,
    // so the body travels through the void pointer argument instead.
    auto start = [](void *argument) -> void * {
        (*static_cast<const std::function<void()> *>(argument))();
        return nullptr;
    };
    // Only the address of the body is passed. That is enough because this function does not return
    // before the thread has ended, and the const removed here is put back in the start function.
    ASSERT_EQ(pthread_create(&thread, &attributes, start, const_cast<std::function<void()> *>(&body)), 0);
    pthread_attr_destroy(&attributes);
    pthread_join(thread, nullptr);
}

TEST_F(ShopCrawlerTest, FiveThousandPagesOnASmallStack)
{
    // 512 KiB shared by 5000 pages is about 104 bytes each. A crawl that handled every page inside
    // a call made by the one before would run out of stack, so it has to return or loop between
    // pages.
    constexpr int kPages = 5000;
    for (int page = 1; page <= kPages; ++page) {
        // Every page but the last links to its successor, and page 5000 ends the crawl by having
        // no next link.
        const std::optional<QString> next =
            page < kPages ? std::optional(QStringLiteral("/list.htm?pageNo=%1").arg(page + 1)) : std::nullopt;
        shop.on("/list.htm?pageNo=" + QByteArray::number(page),
                Answer::ok(shoppages::gbk(shoppages::listingPage(host(), page, 1, next)), "text/html; charset=gbk"));
    }
    bool started = false;
    runOnSmallStack(512 * 1024, [&] { started = crawler.fetchItems(url("/list.htm?pageNo=1"), ShopCrawler::Category); });

    ASSERT_TRUE(started);
    EXPECT_EQ(crawler.pageCount(), kPages);
    EXPECT_EQ(shop.targets().size(), size_t(kPages));
    ASSERT_EQ(sink.items.size(), kPages);
    EXPECT_EQ(sink.items.back(), expectedItem(kPages, 1));
    EXPECT_EQ(statusTexts().back(), QStringLiteral("信息读取完毕"));
    // Index 0 is the opening text, so the text of page n stands at index n.
    EXPECT_EQ(statusTexts()[kPages], QStringLiteral("正在获取第5000页宝贝图片信息"));
    EXPECT_EQ(ended, 1);
}

} // namespace
