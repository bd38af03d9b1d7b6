#include "gleanshot/harvest/ShopCrawler.h"

#include "gleanshot/core/IStatusMonitor.h"
#include "gleanshot/core/SettingsStore.h"
#include "gleanshot/harvest/ICookieSource.h"
#include "gleanshot/harvest/IPendingItemSink.h"
#include "gleanshot/harvest/ListingPages.h"

#include <utility>

namespace {

constexpr qsizetype kSchemeLength = 7; // "http://", dropped without a test

// The part after the scheme up to the first "/", or the whole rest without one.
QString hostOf(const QString &address)
{
    const QString rest = address.mid(kSchemeLength);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    return slash < 0 ? rest : rest.left(slash);
}

} // namespace

ShopCrawler::ShopCrawler(IPendingItemSink &items, IStatusMonitor &monitor, SettingsStore &settings,
                         const ICookieSource *cookies, CrawlEnded crawlEnded)
    : m_items(items), m_monitor(monitor), m_settings(settings), m_cookies(cookies),
      m_crawlEnded(std::move(crawlEnded))
{
    m_client.setDocumentProcess(this);
    m_client.setCancelCheck([this] { return closing(); });
}

ShopCrawler::~ShopCrawler() = default;

QString ShopCrawler::shopHost() const
{
    std::lock_guard guard(m_hostMutex);
    return m_shopHost;
}

bool ShopCrawler::fetchItems(const QString &address, qint32 crawlMode)
{
    if (m_active.exchange(true))
        return false;
    beginCrawl(address, crawlMode);
    runFetches();
    m_active.store(false);
    return true;
}

void ShopCrawler::beginCrawl(const QString &address, qint32 crawlMode)
{
    m_crawlMode = crawlMode;
    m_searchPageFirst = crawlMode == WholeShop;
    m_pageCount.store(0);
    m_ended = false;
    m_fetchedAddresses.clear();

    m_items.clearItems();
    m_settings.addAddressToHistory(address);
    m_settings.save();
    m_monitor.setStatusText(QStringLiteral("开始读取网页信息"));

    m_shopAddress = address.trimmed();
    {
        std::lock_guard guard(m_hostMutex);
        m_shopHost = hostOf(m_shopAddress);
    }
    m_nextAddress = m_shopAddress;
}

// Each fetch returns before the next one starts: processDocument only notes the next address.
// A crawl whose pages gave it no end of its own (a failed search-page fetch after the page was
// already read, a page that was ignored) ends here, once.
void ShopCrawler::runFetches()
{
    while (!m_ended && !m_nextAddress.isEmpty()) {
        if (closing())
            return;
        fetch(std::exchange(m_nextAddress, QString()));
    }
    if (!m_ended && !closing())
        endCrawl();
}

// Cookies are asked for the address being fetched, so a link to another host never carries the
// cookies of the shop's host.
void ShopCrawler::fetch(const QString &address)
{
    m_fetchedAddresses.insert(address);
    m_client.clearCookies();
    if (m_cookies) {
        const QString cookies = m_cookies->cookiesFor(address);
        if (!cookies.isEmpty())
            m_client.addCookie(cookies);
    }
    m_client.fetch(address, 1);
}

void ShopCrawler::processDocument(const QString &address)
{
    if (!m_active.load() || m_ended || m_client.getUrl() != address || closing())
        return;
    if (m_crawlMode == WholeShop && m_searchPageFirst) {
        m_searchPageFirst = false;
        m_monitor.setStatusText(QStringLiteral("开始解析网页信息"));
        m_nextAddress = QStringLiteral("http://%1/search.htm?search=y&v=1").arg(shopHost());
        return;
    }
    QString page;
    m_client.getPageText(page);
    if (m_crawlMode == SingleItem)
        readSingleItemPage(address, page);
    else if (m_crawlMode == WholeShop || m_crawlMode == Category)
        readListingPage(address, page);
}

void ShopCrawler::readListingPage(const QString &address, const QString &page)
{
    const int number = m_pageCount.fetch_add(1) + 1;
    m_monitor.setStatusText(QStringLiteral("正在获取第%1页宝贝图片信息").arg(number));
    for (const ListingItem &item : parseListingPage(page))
        m_items.addPendingItem(item.pictureAddress, item.itemAddress, item.name);
    if (const auto link = findNextPageLink(page))
        followOrEnd(address, *link);
    else
        endCrawl();
}

void ShopCrawler::readSingleItemPage(const QString &address, const QString &page)
{
    m_ended = true;
    m_monitor.setStatusText(QStringLiteral("正在获取宝贝图片信息"));
    if (const auto item = parseSingleItemPage(address, page))
        m_items.addPendingItem(item->pictureAddress, item->itemAddress, item->name);
    if (m_crawlEnded)
        m_crawlEnded();
    m_monitor.setStatusText(QStringLiteral("信息读取完毕"));
}

// A link back to a page of this crawl (a last page naming itself, a cycle) ends it like a page
// without a next link.
void ShopCrawler::followOrEnd(const QString &pageAddress, const QString &link)
{
    const QString target = gleanshot::harvest::nextPageAddress(pageAddress, link);
    if (m_fetchedAddresses.contains(target))
        endCrawl();
    else
        m_nextAddress = target;
}

void ShopCrawler::endCrawl()
{
    m_ended = true;
    m_monitor.setStatusText(QStringLiteral("信息读取完毕"));
    if (m_crawlEnded)
        m_crawlEnded();
}

bool ShopCrawler::closing() const
{
    return m_monitor.isClosing() != 0;
}
