/*
 * Harvests one shop item: reads its page, collects the picture addresses by plain text search,
 * then downloads them in the order found. processItem builds an ItemRun for the call; its run()
 * makes the album folder, fetches the page and lets the scan methods fill m_entries, which
 * downloadAll() works through afterwards. The scans share m_page and m_count, and the description
 * scan reuses m_page for a second document, so it has to come last. Cancelling is polled between
 * steps and between pictures. A scan that returns Abort drops the whole list before any download.
 */
#include "gleanshot/harvest/ItemProcessor.h"

#include "gleanshot/core/AppSettings.h"
#include "gleanshot/core/IStatusMonitor.h"
#include "gleanshot/core/SettingsStore.h"
#include "gleanshot/harvest/IDownloadContext.h"
#include "gleanshot/harvest/PictureDownload.h"
#include "gleanshot/harvest/PictureNaming.h"
#include "gleanshot/http/HttpClient.h"
#include "veneerkit/platform/Threading.h"

namespace {

const QString kMainBlockMarker = QStringLiteral("id=\"J_ImgBooth\"");
const QString kSourceMarker = QStringLiteral("src=\"");
// The two end markers show where an address is cut: the text before the marker is kept and the
// plain extension put back, so "a.jpg_60x60.jpg" becomes "a.jpg".
const QString kJpgEndMarker = QStringLiteral(".jpg_");
const QString kPngEndMarker = QStringLiteral(".png_");
const QString kDetailMarker = QStringLiteral("<a href=\"#\"><img ");
const QString kScriptCallMarker = QStringLiteral("g_config.dynamicScript(\"");
const QString kScriptAddressEnd = QStringLiteral("\")");
const QString kImageTagMarker = QStringLiteral("<img ");
// The leading space keeps this from matching inside a longer attribute name such as data-src,
// which kSourceMarker would match.
const QString kBlankSourceMarker = QStringLiteral(" src=\"");
const QChar kQuote = QLatin1Char('"');

// A main picture's ".jpg_" further than this after its "src=\"" is not taken.
constexpr qsizetype kMainJpgReach = 100;

// The item's state while its pages are read and its pictures saved. The naming settings are the
// copy taken when the item starts: a settings dialog saving meanwhile changes the next item only.
class ItemRun
{
public:
    // hooks and pageFetched are kept as references, so both must outlive the run; the settings are
    // copied.
    ItemRun(qint32 listPosition, IDownloadContext &context, IStatusMonitor &monitor,
            QString descriptionHost, AppSettings settings, const PictureDownloadHooks &hooks,
            const std::function<void(int, int)> &pageFetched)
        : m_listPosition(listPosition), m_context(context), m_monitor(monitor),
          m_descriptionHost(std::move(descriptionHost)), m_settings(settings), m_hooks(hooks),
          m_pageFetched(pageFetched)
    {
    }

    void run(const QString &itemAddress, const QString &itemName, const QString &runDirectory);

private:
    // Go means carry on with whatever was found, even nothing; Abort means end the item without
    // downloading.
    enum class Scan { Go, Abort };

    bool cancelled() { return m_monitor.isCancelRequested() != 0; }
    void report(const QString &message, int done = 0, int total = 0);
    void addEntry(const QString &address, qint32 kind);

    Scan scanMainAndDetails();
    Scan scanDetails(qsizetype from);
    Scan scanDescription();
    void downloadAll();

    qint32 m_listPosition;
    IDownloadContext &m_context;
    IStatusMonitor &m_monitor;
    QString m_descriptionHost;
    const AppSettings m_settings;
    const PictureDownloadHooks &m_hooks;
    const std::function<void(int, int)> &m_pageFetched;

    HttpClient m_client;
    QString m_page;
    QString m_albumName;
    QString m_albumFolder;
    QList<PictureEntry> m_entries;
    // The main picture sets this to 1, so the first detail picture is 2. It grows with m_entries,
    // so the numbers shown while parsing match the download numbers.
    int m_count = 0; // running picture number across the kinds
};

void ItemRun::report(const QString &message, int done, int total)
{
    m_monitor.reportProgress(vk::platform::currentThreadId(), m_albumName, message,
                             m_listPosition, done, total);
}

void ItemRun::addEntry(const QString &address, qint32 kind)
{
    // Copies the album name and folder into the entry, so run() must set both before a scan
    // starts.
    m_entries.append(PictureEntry{address, m_albumName, m_albumFolder, kind});
}

void ItemRun::run(const QString &itemAddress, const QString &itemName, const QString &runDirectory)
{
    // Checked before anything else, so an item reached after a cancel is not announced and gets no
    // album folder.
    if (cancelled())
        return;
    m_monitor.itemStarted(itemName);
    // Set before the first report(), which sends this name along with every message.
    m_albumName = sanitizeName(itemName);
    report(QStringLiteral("开始获取宝贝数据"));
    m_albumFolder = makeAlbumFolder(runDirectory, m_albumName, m_listPosition,
                                    m_context.totalAlbums(), m_context.selectedAlbums(), m_settings);

    m_client.fetch(itemAddress, 0);
    m_client.getPageText(m_page);
    // Told before the cancel check, so the outcome of the item page is passed on even when the
    // user has just cancelled. The description fetch makes no such call.
    if (m_pageFetched)
        m_pageFetched(m_client.statusCode(), m_client.socketErrorCode());
    if (cancelled())
        return;
    report(QStringLiteral("开始解析宝贝数据"));

    if (scanMainAndDetails() == Scan::Abort)
        return;
    downloadAll();
}

// The main picture, then the detail pictures after it and the description pictures. Without a
// main picture block the item has no pictures at all; a block without any "src=\"" ends the item.
ItemRun::Scan ItemRun::scanMainAndDetails()
{
    const qsizetype block = m_page.indexOf(kMainBlockMarker);
    // Go with an empty list still reaches downloadAll(), which then reports 0 of 0 as finished.
    if (block <= 0)
        return Scan::Go;

    const qsizetype source = m_page.indexOf(kSourceMarker, block);
    if (source < 0)
        return Scan::Abort;

    qsizetype end = m_page.indexOf(kJpgEndMarker, source);
    QString extension = QStringLiteral(".jpg");
    // With "src=\"" at 500, a ".jpg_" at 580 is taken (80), while one at 620 (120) is treated as
    // belonging to some later picture, and ".png_" is looked for instead.
    if (end < 0 || end - source > kMainJpgReach) {
        end = m_page.indexOf(kPngEndMarker, source);
        extension = QStringLiteral(".png");
    }
    // If neither ending was found, end is -1: the main picture and the detail pictures are
    // skipped, but the description is still read.
    if (end > source) {
        const qsizetype start = source + kSourceMarker.size();
        addEntry(m_page.mid(start, end - start) + extension, kMainPicture);
        m_count = 1;
        report(QStringLiteral("开始解析主图:[%1]").arg(1));
        // Starts behind the main picture's "src=\"", so only detail links further down the page
        // are considered.
        if (scanDetails(start) == Scan::Abort)
            return Scan::Abort;
    }
    return scanDescription();
}

ItemRun::Scan ItemRun::scanDetails(qsizetype from)
{
    for (qsizetype anchor = m_page.indexOf(kDetailMarker, from); anchor > 0;) {
        if (cancelled())
            return Scan::Abort;
        const qsizetype source = m_page.indexOf(kSourceMarker, anchor);
        // A missing source or ending stops only the detail scan; the pictures so far are kept and
        // the description is still scanned.
        if (source < 0)
            break;
        const qsizetype end = m_page.indexOf(kJpgEndMarker, source);
        if (end <= source)
            break;
        const qsizetype start = source + kSourceMarker.size();
        ++m_count;
        report(QStringLiteral("正在解析细节图:[%1]").arg(m_count));
        addEntry(m_page.mid(start, end - start) + QStringLiteral(".jpg"), kDetailPicture);
        // Goes on from the end of the address just taken, so each round moves forward and the loop
        // must end.
        anchor = m_page.indexOf(kDetailMarker, end);
    }
    return Scan::Go;
}

// The description is a script document of its own; its "<img " tags are the description pictures.
ItemRun::Scan ItemRun::scanDescription()
{
    // The host is part of the marker, so script calls that load from other hosts are passed over.
    const QString marker =
        kScriptCallMarker + QStringLiteral("http://") + m_descriptionHost + QLatin1Char('/');
    const qsizetype call = m_page.indexOf(marker);
    if (call <= 0)
        return Scan::Go;

    const qsizetype start = call + kScriptCallMarker.size();
    const qsizetype end = m_page.indexOf(kScriptAddressEnd, start);
    const QString scriptAddress = end < 0 ? QString() : m_page.mid(start, end - start);
    m_client.fetch(scriptAddress, 1);
    // From here m_page holds the description script and the item page is gone.
    m_client.getPageText(m_page);

    for (qsizetype tag = m_page.indexOf(kImageTagMarker); tag > 0;) {
        if (cancelled())
            return Scan::Abort;
        const qsizetype source = m_page.indexOf(kBlankSourceMarker, tag);
        if (source < 0)
            break;
        const qsizetype addressStart = source + kBlankSourceMarker.size();
        const qsizetype quote = m_page.indexOf(kQuote, addressStart);
        // Catches both a missing closing quote (-1) and an empty address; either one ends the scan
        // with the pictures found so far.
        if (quote <= addressStart)
            break;
        ++m_count;
        report(QStringLiteral("正在解析详细描述图:[%1]").arg(m_count));
        // Taken whole up to the quote, unlike the main and detail addresses, which are cut at
        // ".jpg_" or ".png_".
        addEntry(m_page.mid(addressStart, quote - addressStart), kDescriptionPicture);
        tag = m_page.indexOf(kImageTagMarker, quote);
    }
    return Scan::Go;
}

// File names count the list position from one more than the album folder does.
void ItemRun::downloadAll()
{
    const int count = int(m_entries.size());
    for (int i = 0; i < count; ++i) {
        if (cancelled())
            return;
        const PictureEntry &entry = m_entries.at(i);
        // The text counts from 1 but the progress value counts pictures already dealt with: the
        // first of three shows 1/3 with done at 0. Only the closing report brings done up to the
        // total.
        report(QStringLiteral(" 正在下载图:[%1/%2]").arg(i + 1).arg(count), i, count);
        downloadPicture(i + 1, m_context, m_listPosition + 1, entry.albumName,
                        pictureKindName(entry.kind), entry, m_settings, m_hooks);
    }
    report(QStringLiteral(" 下载完毕:[%1/%2]").arg(count).arg(count), count, count);
}

} // namespace

QString pictureKindName(qint32 kind)
{
    switch (kind) {
    case kMainPicture:
        return QStringLiteral("主图");
    case kDetailPicture:
        return QStringLiteral("细节描述图");
    case kDescriptionPicture:
        return QStringLiteral("详细描述图");
    // An unknown kind gets an empty name.
    default:
        return {};
    }
}

void processItem(qint32 listPosition, QString itemAddress, QString itemName, QString runDirectory,
                 IDownloadContext &context, IStatusMonitor &monitor, QString descriptionHost,
                 const PictureDownloadHooks *pictureHooks,
                 const std::function<void(int statusCode, int socketError)> &pageFetched)
{
    // Static because ItemRun keeps a reference to the hooks; this stand-by must still exist while
    // the item runs, and all calls can share it.
    static const PictureDownloadHooks noHooks;
    ItemRun item(listPosition, context, monitor, std::move(descriptionHost),
                 SettingsStore::instance().snapshot(), pictureHooks ? *pictureHooks : noHooks,
                 pageFetched);
    item.run(itemAddress, itemName, runDirectory);
}
