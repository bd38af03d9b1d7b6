#pragma once
// The shop crawl behind "获取宝贝": turns a typed address into pending items of the item list, in
// one of three modes (whole shop, one category, one item page), reporting through the status
// monitor. The download view owns one and forwards its button handler to fetchItems().
//
// The crawl runs on the calling (interface) thread and returns when it has ended; while a fetch
// waits, the socket pumps the thread's events. Each listing page is fetched after the previous
// page's processing has returned, so the stack does not grow with the number of pages.
//
// A crawl ends normally, with the status "信息读取完毕" and the crawl-ended callback (where the view
// queues the loader that turns the pending items into rows; after a listing page the status comes
// first, after a single item page the callback), when a page has no next link, when the next link
// was fetched already in this crawl (a last page linking to itself, a cycle), or after the single
// item page. It ends once, also when the search page of a whole-shop crawl cannot be requested. It is abandoned without the callback when the status monitor
// says the main window is closing: checked before every fetch and, while a fetch waits, at least
// every 20 ms.
#include "gleanshot/http/HttpClient.h"
#include "gleanshot/http/IDocumentProcess.h"

#include <QSet>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <mutex>

class ICookieSource;
class IPendingItemSink;
class IStatusMonitor;
class SettingsStore;

class ShopCrawler : public IDocumentProcess
{
public:
    // The values of the view's mode radio group.
    enum CrawlMode : qint32 { WholeShop = 0, Category = 1, SingleItem = 2 };
    using CrawlEnded = std::function<void()>;

    // None of the arguments is owned; all must outlive the crawler. `cookies` may be null (no
    // cookies sent). `crawlEnded` is called on the crawling thread, once per crawl that ends
    // normally, while isActive() still answers true.
    ShopCrawler(IPendingItemSink &items, IStatusMonitor &monitor, SettingsStore &settings,
                const ICookieSource *cookies, CrawlEnded crawlEnded);
    ~ShopCrawler() override;
    ShopCrawler(const ShopCrawler &) = delete;
    ShopCrawler &operator=(const ShopCrawler &) = delete;

    // Runs one whole crawl of `address` (as typed) in `crawlMode` and returns when it has ended.
    // Clears the item list, puts the address into the address history and saves the settings,
    // then fetches. Returns false, doing nothing, while a crawl is active (a second start reached
    // through the events pumped during a fetch); true once a crawl has run.
    bool fetchItems(const QString &address, qint32 crawlMode);

    // True from the start of fetchItems until it returns.
    bool isActive() const { return m_active.load(); }
    // The host part of the latest crawl's address (after "http://" up to the first "/"); empty
    // before the first crawl. Safe from any thread.
    QString shopHost() const;
    // Listing pages read in the latest crawl.
    int pageCount() const { return m_pageCount.load(); }

    // The completion receiver of the crawler's client: reads the page that has just been fetched
    // and notes the next one. Ignored outside a crawl and for an address that is not the client's.
    void processDocument(const QString &address) override;

private:
    void beginCrawl(const QString &address, qint32 crawlMode);
    void runFetches();
    void fetch(const QString &address);
    void readListingPage(const QString &address, const QString &page);
    void readSingleItemPage(const QString &address, const QString &page);
    void followOrEnd(const QString &pageAddress, const QString &link);
    void endCrawl();
    bool closing() const;

    IPendingItemSink &m_items;
    IStatusMonitor &m_monitor;
    SettingsStore &m_settings;
    const ICookieSource *m_cookies;
    CrawlEnded m_crawlEnded;

    HttpClient m_client;
    std::atomic<bool> m_active{false};
    std::atomic<int> m_pageCount{0};
    qint32 m_crawlMode = WholeShop;
    bool m_searchPageFirst = false;
    bool m_ended = false;
    QString m_shopAddress;
    QString m_nextAddress;           // the page to fetch once the current fetch has returned
    QSet<QString> m_fetchedAddresses; // every address fetched in this crawl

    mutable std::mutex m_hostMutex; // guards m_shopHost, read by download workers
    QString m_shopHost;
};
