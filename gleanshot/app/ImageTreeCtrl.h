#pragma once
// CImageTreeCtrl: the item list of the download view. Every item found by a crawl waits as a
// pending item until a picture task turns the pending items into ticked rows, each shown with a
// 100 x 100 thumbnail of its main picture (thumbnail display) or as a three-column table (list
// display). Ticked rows are painted black on light grey, unticked ones black on white.
//
// Threads: addPendingItem, clearItems, itemName and itemAddress may be called from any thread;
// showPendingItems, loadThumbnails and loadThumbnail are meant for a picture-pool worker (they
// fetch and decode there, and change rows and images only on the interface thread, through
// vk::platform::callOnUiThread). Every clearItems starts a new generation of rows: a loader or
// a thumbnail that belongs to an older generation is dropped instead of reaching the new rows.
// The control must outlive every task that works on it.
#include "gleanshot/tasks/DefaultMutex.h"
#include "veneerkit/skin/ColorListCtrl.h"
#include "veneerkit/skin/ImageList.h"

#include <QImage>
#include <QPixmap>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

class IStatusMonitor;

class CImageTreeCtrl : public CColorListCtrl
{
    Q_OBJECT
public:
    static constexpr int kThumbnailDisplay = 0;
    static constexpr int kListDisplay = 1;
    static constexpr int kThumbnailSize = 100;
    static constexpr QRgb kTextColour = 0xFF000000u;          // black
    static constexpr QRgb kUntickedBackColour = 0xFFFFFFFFu;  // RGB(255, 255, 255)
    static constexpr QRgb kTickedBackColour = 0xFFE7E7E7u;    // RGB(231, 231, 231)
    static constexpr QRgb kMaskColour = 0xFF008080u;          // RGB(0, 128, 128), drawn transparent

    explicit CImageTreeCtrl(QWidget *parent = nullptr, quint32 style = vk::LVS_REPORT);
    ~CImageTreeCtrl() override;

    // The main window, asked for isClosing and told the status texts; not owned; may be null.
    void setOwner(IStatusMonitor *owner);
    IStatusMonitor *owner() const;
    // 0 thumbnail display, 1 list display (only the flag: the view switches the style).
    void setDisplayMode(int mode);
    int displayMode() const;

    // Makes the 100 x 100 image list and sets it as the control's normal image list.
    virtual void initImageList();
    // Queues one item found by a crawl (argument order: picture, item page, name).
    virtual void addPendingItem(const QString &pictureAddress, const QString &itemAddress,
                                const QString &name);
    // Forgets the pending items, deletes every row and image and starts a new generation.
    void clearItems();
    // Turns every pending item into a ticked row "n.name" with the placeholder picture.
    void showPendingItems();
    // In thumbnail display, fetches the thumbnail of every row not tried yet (each row once).
    void loadThumbnails();
    // Fetches one picture and, if it decodes, puts it stretched to 100 x 100 on the row.
    void loadThumbnail(int row, const QString &pictureAddress);
    // The text of column 0 after its leading "n.", and the text of column 2.
    QString itemName(int row);
    QString itemAddress(int row);

    int pendingCount();
    CImageList &imageList() { return m_imageList; }

    // The picture as a thumbnail: decoded by content, else by the address's extension, drawn
    // stretched onto 100 x 100; a null image when neither way decodes it. Any thread.
    static QImage decodeThumbnail(const QByteArray &bytes, const QString &pictureAddress);

protected:
    void OnNMCustomdraw(vk::NMLVCUSTOMDRAW *draw, qintptr *result) override;

private:
    struct PendingItem {
        QString itemAddress;
        QString pictureAddress;
        QString name;
    };
    // What a loader learns about one row on the interface thread.
    struct RowClaim {
        bool pastEnd = true;   // no such row (or the rows are of a newer generation)
        bool claimed = false;  // the row's thumbnail is this loader's to fetch
        QString pictureAddress;
    };

    // A worker's call waiting to run on the interface thread.
    struct CarriedCall {
        const std::function<void()> *call;
        bool done = false;   // guarded by m_carryLock
    };

    // Runs `call` on the interface thread (vk::platform::callOnUiThread on this control) and
    // waits for it; false when the control went away first.
    bool onUiThread(const std::function<void()> &call);
    void runCarriedCalls();
    bool takePending(quint64 generation, PendingItem &item);
    bool closing() const;
    void setStatus(const QString &text) const;
    void loadThumbnailOf(quint64 generation, int row, const QString &pictureAddress);
    // These run on the interface thread.
    bool appendRow(quint64 generation, const PendingItem &item);
    RowClaim claimRow(quint64 generation, int row);
    int placeThumbnail(quint64 generation, int row, const QImage &thumbnail);
    void removeRowsAndImages();
    const QPixmap &placeholder();

    DefaultMutex m_pendingLock;
    std::deque<PendingItem> m_pending;   // guarded by m_pendingLock
    std::atomic<quint64> m_generation{0}; // changed under m_pendingLock
    std::atomic<IStatusMonitor *> m_owner{nullptr};
    std::atomic<int> m_displayMode{kThumbnailDisplay};
    std::mutex m_carryLock;
    std::deque<CarriedCall *> m_carried;   // guarded by m_carryLock
    const std::function<void()> m_runCarriedCalls;
    CImageList m_imageList;
    QPixmap m_placeholder;
};
