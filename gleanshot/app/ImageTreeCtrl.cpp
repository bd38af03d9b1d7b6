/*
 * Takes items from a locked pending queue to visible rows and then to thumbnails. Workers call
 * showPendingItems and loadThumbnails, which do their slow work outside the interface thread and
 * touch the rows only through onUiThread. clearItems raises m_generation, and work begun under an
 * older number is dropped when it reaches the queue or the rows. Row n uses image n of the image
 * list, and a row's item data tells whether its thumbnail has been tried (1) or not (0).
 */
#include "gleanshot/app/ImageTreeCtrl.h"

#include "gleanshot/core/IStatusMonitor.h"
#include "gleanshot/http/HttpClient.h"
#include "gleanshot/tasks/DownloadTask.h"
#include "veneerkit/platform/UiThread.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QUrl>

// Resources of a static library are registered by hand (outside any namespace).
static void registerItemListResources()
{
    Q_INIT_RESOURCE(itemlist);
}

namespace gleanshot::itemlist {
namespace {

const char kPlaceholderResource[] = ":/gleanshot/itemlist/134.png";
constexpr int kInitialImages = 20;
constexpr int kImageGrowth = 10;

QImage readImage(const QByteArray &bytes, const QByteArray &format)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // With no format given, the bytes alone decide which handler reads the picture. Failure in
    // either case gives a null image.
    if (format.isEmpty())
        reader.setDecideFormatFromContent(true);
    else
        reader.setAutoDetectImageFormat(false);   // only the handler the extension names
    return reader.read();
}

QByteArray extensionOf(const QString &address)
{
    // The URL's path leaves out the query, so "/img/a.JPG?x=1" gives "jpg". A path without a dot
    // gives an empty result.
    return QFileInfo(QUrl(address).path()).suffix().toLower().toLatin1();
}

QString rowText(int number, const QString &name)
{
    // Number 3 and "Cup" give "3.Cup". itemName hands this text to DownloadTask to get the name
    // back, so both have to agree on the format.
    return QString::number(number) + QLatin1Char('.') + name;
}

} // namespace
} // namespace gleanshot::itemlist

using namespace gleanshot::itemlist;

CImageTreeCtrl::CImageTreeCtrl(QWidget *parent, quint32 style)
    : CColorListCtrl(parent, style), m_runCarriedCalls([this] { runCarriedCalls(); })
{
    registerItemListResources();
}

CImageTreeCtrl::~CImageTreeCtrl()
{
    // The image list is a member and goes before the base class does, so the control must let go
    // of it first.
    SetImageList(nullptr, vk::LVSIL_NORMAL);
}

void CImageTreeCtrl::setOwner(IStatusMonitor *owner) { m_owner.store(owner); }
IStatusMonitor *CImageTreeCtrl::owner() const { return m_owner.load(); }
void CImageTreeCtrl::setDisplayMode(int mode) { m_displayMode.store(mode); }
int CImageTreeCtrl::displayMode() const { return m_displayMode.load(); }

bool CImageTreeCtrl::closing() const
{
    // The pointer is loaded once, so the test and the call use the same owner. Without an owner
    // the list never counts as closing.
    IStatusMonitor *monitor = m_owner.load();
    return monitor != nullptr && monitor->isClosing();
}

void CImageTreeCtrl::setStatus(const QString &text) const
{
    if (IStatusMonitor *monitor = m_owner.load())
        monitor->setStatusText(text);
}

// A worker's call reaches the interface thread through m_carried, under m_carryLock, and the
// interface thread runs every call queued so far each time it is called; so a call and its
// results are ordered by a mutex that thread checkers see, not only by the semaphore inside the
// blocking queued connection. The function handed to callOnUiThread is a member made on the
// interface thread, so that thread reads nothing the worker wrote without that order.
bool CImageTreeCtrl::onUiThread(const std::function<void()> &call)
{
    // Lives on the caller's stack while m_carried points to it, which works because the caller
    // waits until the interface thread has emptied the queue.
    CarriedCall carried{&call};
    {
        std::lock_guard<std::mutex> hold(m_carryLock);
        m_carried.push_back(&carried);
    }
    if (!vk::platform::callOnUiThread(this, m_runCarriedCalls))
        return false;   // the control is gone: nothing of it may be touched any more
    std::lock_guard<std::mutex> hold(m_carryLock);
    // The call may have run during another worker's turn: if A and B both queue, A's turn can run
    // both, and B's turn then finds the queue empty while done is already true.
    return carried.done;
}

void CImageTreeCtrl::runCarriedCalls()
{
    for (;;) {
        CarriedCall *next = nullptr;
        {
            std::lock_guard<std::mutex> hold(m_carryLock);
            if (m_carried.empty())
                return;
            // The lock is released before the call runs. Other workers can queue meanwhile, and a
            // call that enters onUiThread again does not block on this non-recursive mutex.
            next = m_carried.front();
            m_carried.pop_front();
        }
        (*next->call)();
        std::lock_guard<std::mutex> hold(m_carryLock);
        next->done = true;
    }
}

void CImageTreeCtrl::initImageList()
{
    onUiThread([this] {
        m_imageList.Create(kThumbnailSize, kThumbnailSize, vk::ILC_COLORDDB | vk::ILC_MASK,
                           kInitialImages, kImageGrowth);
        SetImageList(&m_imageList, vk::LVSIL_NORMAL);
    });
}

// ---- pending items ----

void CImageTreeCtrl::addPendingItem(const QString &pictureAddress, const QString &itemAddress,
                                    const QString &name)
{
    DefaultMutexLocker hold(m_pendingLock);
    // PendingItem takes the item address first, the reverse of this function's parameters.
    m_pending.push_back(PendingItem{itemAddress, pictureAddress, name});
}

int CImageTreeCtrl::pendingCount()
{
    DefaultMutexLocker hold(m_pendingLock);
    return int(m_pending.size());
}

bool CImageTreeCtrl::takePending(quint64 generation, PendingItem &item)
{
    DefaultMutexLocker hold(m_pendingLock);
    // Checked under the lock that clearItems holds while it empties the queue and raises the
    // generation, so a loader from before a clear cannot take items queued after it.
    if (m_generation.load() != generation || m_pending.empty())
        return false;
    item = std::move(m_pending.front());
    m_pending.pop_front();
    return true;
}

void CImageTreeCtrl::clearItems()
{
    {
        DefaultMutexLocker hold(m_pendingLock);
        m_pending.clear();
        m_generation.fetch_add(1);
    }
    // Rows of the old generation that are still on their way are dropped by appendRow.
    onUiThread([this] { removeRowsAndImages(); });
}

void CImageTreeCtrl::removeRowsAndImages()
{
    DeleteAllItems();
    // Removal runs from the last image down, so the remaining indexes stay valid: 2, 1, 0 for
    // three images.
    for (int image = m_imageList.GetImageCount() - 1; image >= 0; --image)
        m_imageList.Remove(image);
    ClearColor();
}

// ---- rows ----

void CImageTreeCtrl::showPendingItems()
{
    quint64 generation = 0;
    int total = 0;
    PendingItem item;
    bool taken = false;
    {
        // Generation, total and first item are read under one lock so that they belong together.
        // The total then stays fixed: three waiting items show 1/3, 2/3 and 3/3. takePending locks
        // again inside, so m_pendingLock has to allow that on the same thread.
        DefaultMutexLocker hold(m_pendingLock);
        generation = m_generation.load();
        total = int(m_pending.size());
        taken = takePending(generation, item);
    }
    for (int number = 1; taken && !closing(); ++number) {
        setStatus(QStringLiteral("正在显示第【%1/%2】个相册【%3.%4】")
                      .arg(QString::number(number), QString::number(total), QString::number(number),
                           item.name));
        bool appended = false;
        if (!onUiThread([&] { appended = appendRow(generation, item); }))
            return;   // the control is gone
        // A refused row means that the list was cleared, which ends this pass without touching the
        // newer items.
        taken = appended && takePending(generation, item);
    }
    setStatus(QString());
}

bool CImageTreeCtrl::appendRow(quint64 generation, const PendingItem &item)
{
    if (m_generation.load() != generation)
        return false;
    const int position = GetItemCount();
    // Each row gets its own copy of the placeholder, even though the picture is the same. The new
    // image's index then equals the row, and placeThumbnail can replace it without changing other
    // rows.
    m_imageList.Add(placeholder(), kMaskColour);
    InsertItem(position, rowText(position + 1, item.name), position);
    SetItemText(position, 1, item.pictureAddress);
    SetItemText(position, 2, item.itemAddress);
    SetCheck(position, true);
    SetItemData(position, 0);
    EnsureVisible(position, false);
    return true;
}

const QPixmap &CImageTreeCtrl::placeholder()
{
    // Loaded at the first row and kept. This happens inside appendRow on the interface thread,
    // where pixmaps belong.
    if (m_placeholder.isNull())
        m_placeholder.load(QString::fromLatin1(kPlaceholderResource));
    return m_placeholder;
}

QString CImageTreeCtrl::itemName(int row)
{
    QString text;
    onUiThread([&] { text = GetItemText(row, 0); });
    return DownloadTask::itemNameFromFirstColumn(text);
}

QString CImageTreeCtrl::itemAddress(int row)
{
    QString text;
    onUiThread([&] { text = GetItemText(row, 2); });
    return text;
}

// ---- thumbnails ----

void CImageTreeCtrl::loadThumbnails()
{
    const quint64 generation = m_generation.load();
    // Has no row limit of its own: claimRow reports the end, so rows added during the load are
    // reached too. A clear also ends it, through the generation.
    for (int row = 0; m_displayMode.load() == kThumbnailDisplay && !closing(); ++row) {
        RowClaim claim;
        if (!onUiThread([&] { claim = claimRow(generation, row); }))
            return;   // the control is gone
        if (claim.pastEnd || closing())
            break;
        if (claim.claimed)
            loadThumbnailOf(generation, row, claim.pictureAddress);
    }
    setStatus(QString());
}

CImageTreeCtrl::RowClaim CImageTreeCtrl::claimRow(quint64 generation, int row)
{
    RowClaim claim;
    // Returned unchanged, the claim means past the end; only an existing row of the right
    // generation clears that flag.
    if (m_generation.load() != generation || row >= GetItemCount())
        return claim;
    claim.pastEnd = false;
    // A row is tried once: the first loader to reach it takes it, whatever its fetch gives.
    claim.claimed = row < m_imageList.GetImageCount() && GetItemData(row) == 0;
    if (claim.claimed)
        claim.pictureAddress = GetItemText(row, 1);
    // Test and mark happen within one call on the interface thread, so two picture workers cannot
    // both fetch the same row.
    SetItemData(row, 1);
    return claim;
}

void CImageTreeCtrl::loadThumbnail(int row, const QString &pictureAddress)
{
    loadThumbnailOf(m_generation.load(), row, pictureAddress);
}

void CImageTreeCtrl::loadThumbnailOf(quint64 generation, int row, const QString &pictureAddress)
{
    QImage thumbnail;
    {
        // The scope ends the client before this worker waits for the interface thread. A failed
        // fetch with an empty body gives a null thumbnail, and loadThumbnails will not try that
        // row again.
        HttpClient client;
        client.fetch(pictureAddress, 1);
        thumbnail = decodeThumbnail(client.getBody(), pictureAddress);
    }
    if (thumbnail.isNull())
        return;   // the row keeps its placeholder
    int rowCount = -1;
    if (!onUiThread([&] { rowCount = placeThumbnail(generation, row, thumbnail); }))
        return;
    if (rowCount < 0 || closing())
        return;
    setStatus(QStringLiteral("正在显示第【%1/%2】个相册图片")
                  .arg(QString::number(row + 1), QString::number(rowCount)));
}

int CImageTreeCtrl::placeThumbnail(quint64 generation, int row, const QImage &thumbnail)
{
    if (m_generation.load() != generation || row >= GetItemCount())
        return -1;   // a picture for a row that has since been cleared away
    // The worker delivers a QImage, which any thread may handle; it becomes a pixmap here, on the
    // interface thread.
    m_imageList.Replace(row, QPixmap::fromImage(thumbnail));
    RedrawItems(row, row);
    return GetItemCount();
}

QImage CImageTreeCtrl::decodeThumbnail(const QByteArray &bytes, const QString &pictureAddress)
{
    if (bytes.isEmpty())
        return QImage();
    // Content is tried first because an address may carry the wrong extension; the extension
    // serves as a second attempt.
    QImage picture = readImage(bytes, QByteArray());
    if (picture.isNull()) {
        const QByteArray extension = extensionOf(pictureAddress);
        if (!extension.isEmpty())
            picture = readImage(bytes, extension);
    }
    if (picture.isNull())
        return QImage();
    // Transparent parts of the picture show on white.
    QImage thumbnail(kThumbnailSize, kThumbnailSize, QImage::Format_RGB32);
    thumbnail.fill(Qt::white);
    QPainter dc(&thumbnail);
    dc.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretched to the full square without keeping proportions, so an 800 by 400 picture looks
    // narrower than it is.
    dc.drawImage(QRect(0, 0, kThumbnailSize, kThumbnailSize), picture);
    return thumbnail;
}

// ---- painting ----

void CImageTreeCtrl::OnNMCustomdraw(vk::NMLVCUSTOMDRAW *draw, qintptr *result)
{
    // Colours are set just before the base class draws the row, so a changed tick shows at the
    // next paint with no separate update.
    if (draw->nmcd.dwDrawStage == vk::CDDS_ITEMPREPAINT) {
        const int row = int(draw->nmcd.dwItemSpec);
        if (row < GetItemCount())
            SetItemColor(quint32(row), kTextColour, GetCheck(row) ? kTickedBackColour : kUntickedBackColour);
    }
    CColorListCtrl::OnNMCustomdraw(draw, result);
}
