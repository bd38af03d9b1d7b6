#include "gleanshot/app/DownloadQueueView.h"

#include "veneerkit/skin/WindowsCodes.h"
#include "veneerkit/platform/UiThread.h"
#include "veneerkit/skin/ListCtrlEx.h"
#include "veneerkit/skin/NormButton.h"
#include "veneerkit/skin/NormMenu.h"
#include "veneerkit/skin/SkinTheme.h"

#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QTimer>

struct CDownloadQueueView::QueueEntry
{
    quint32 workerId = 0;
    QString description;
    int itemIndex = 0;
    int done = 0;
    int total = 0;
    QString indexText;
    QString name;
    QString doneText;
    QString totalText;
};

namespace {

// Template 144, in dialog units. The table's place is replaced as soon as the page is sized.
const QRect kTemplateSize(0, 0, 532, 345);
const QRect kTemplateTable(7, 27, 518, 311);
struct TemplateButton
{
    int id;
    const char16_t *caption;
    QRect rect;
};
const TemplateButton kTemplateButtons[] = {
    {CDownloadQueueView::kPauseId, u"暂停", QRect(7, 6, 50, 14)},
    {CDownloadQueueView::kContinueId, u"继续", QRect(62, 6, 50, 14)},
    {CDownloadQueueView::kCancelId, u"取消", QRect(117, 6, 50, 14)},
    {CDownloadQueueView::kClearId, u"清空列表", QRect(172, 6, 50, 14)},
};

const vk::ListColumn kColumns[] = {
    {u"序号", vk::LVCFMT_IMAGE, 70},
    {u"名称", vk::LVCFMT_IMAGE, 200},
    {u"下载图片数", vk::LVCFMT_LEFT, 70},
    {u"总图片数", vk::LVCFMT_LEFT, 70},
    {u"描述", vk::LVCFMT_LEFT, 500},
};

// Grid lines, full-row selection and double buffering.
constexpr quint32 kTableExtraStyle = vk::LVS_EX_GRIDLINES | vk::LVS_EX_FULLROWSELECT | vk::LVS_EX_DOUBLEBUFFER;

// Table margins on the page: x 10, y 50, and 10 right and bottom of what remains.
constexpr int kTableLeft = 10;
constexpr int kTableTop = 50;
constexpr int kTableWidthSlack = 20;
constexpr int kTableHeightSlack = 60;

// Holds the owner's lock for a scope; nothing to hold without an owner.
class OwnerLock
{
public:
    explicit OwnerLock(IStatusMonitor *owner) : m_owner(owner)
    {
        if (m_owner)
            m_owner->lock();
    }
    ~OwnerLock()
    {
        if (m_owner)
            m_owner->unlock();
    }
    OwnerLock(const OwnerLock &) = delete;
    OwnerLock &operator=(const OwnerLock &) = delete;

private:
    IStatusMonitor *m_owner;
};

// How often changes made by other threads reach the widgets.
constexpr int kSyncIntervalMs = 40;

// Button states as bits; kNoButtonChange while none waits to be applied.
constexpr int kPauseOn = 1;
constexpr int kContinueOn = 2;
constexpr int kCancelOn = 4;
constexpr int kClearOn = 8;
constexpr int kNoButtonChange = -1;

// A copy with a buffer of its own. The rows' texts share no buffer with a string of another
// thread, so each buffer is made, read and freed under the owner's lock only.
QString unsharedCopy(const QString &text)
{
    return QString(text.constData(), text.size());
}

} // namespace

CDownloadQueueView::CDownloadQueueView(QWidget *parent) : CGrayDialogEx(IDD, parent)
{
    SetWindowStyle(vk::kChildPageStyle);
    buildTemplate();
    buildRowMenu();
    connectButtons();
    m_syncTimer = new QTimer(this);
    m_syncTimer->setInterval(kSyncIntervalMs);
    connect(m_syncTimer, &QTimer::timeout, this, &CDownloadQueueView::applyPendingChanges);
    m_syncTimer->start();
}

CDownloadQueueView::~CDownloadQueueView()
{
    // The table may ask for cells while it is torn down with the page; it must find no source.
    if (m_table)
        m_table->SetData(nullptr);
}

void CDownloadQueueView::buildTemplate()
{
    resize(MapDialogRect(kTemplateSize).size());
    QWidget *client = ClientArea();
    m_table = new CListCtrlEx(client, vk::LVS_REPORT | vk::LVS_OWNERDATA);
    m_table->setObjectName(QString::number(kTableId));
    m_table->setGeometry(MapDialogRect(kTemplateTable));
    for (const TemplateButton &entry : kTemplateButtons) {
        auto *control = new CNormButton(QString::fromUtf16(entry.caption), client);
        control->setObjectName(QString::number(entry.id));
        control->setGeometry(MapDialogRect(entry.rect));
        control->setAutoDefault(false);
        control->setEnabled(false);
    }
    m_pause = button(kPauseId);
    m_continue = button(kContinueId);
    m_cancel = button(kCancelId);
    m_clear = button(kClearId);
}

void CDownloadQueueView::buildRowMenu()
{
    m_rowMenu = new CNormMenu(this);
    m_rowPopup = m_rowMenu->AppendPopup(QString::number(kRowMenuId));
    m_rowMenu->AppendMenu(kRedownloadCommand, QStringLiteral("重新下载"), m_rowPopup);
    m_rowMenu->ChangeMenuItem(m_rowPopup);
    connect(m_table, &CListCtrl::rightClicked, this, &CDownloadQueueView::onRowRightClicked);
}

void CDownloadQueueView::connectButtons()
{
    connect(m_pause, &QPushButton::clicked, this, [this] {
        if (m_owner)
            m_owner->requestPause();
    });
    connect(m_continue, &QPushButton::clicked, this, &CDownloadQueueView::onContinuePressed);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_owner)
            m_owner->requestCancel();
    });
    connect(m_clear, &QPushButton::clicked, this, &CDownloadQueueView::clearEntries);
}

CNormButton *CDownloadQueueView::button(int id) const
{
    return ClientArea()->findChild<CNormButton *>(QString::number(id), Qt::FindDirectChildrenOnly);
}

bool CDownloadQueueView::OnInitDialog()
{
    CGrayDialogEx::OnInitDialog();
    setupColumns();
    m_table->SetExtendedStyle(m_table->GetExtendedStyle() | kTableExtraStyle);
    m_table->SetData(this);
    return true;
}

void CDownloadQueueView::setupColumns()
{
    m_table->InsertColumns(kColumns);
}

// ---- Rows ----

CDownloadQueueView::QueueEntry &CDownloadQueueView::entryFor(int itemIndex)
{
    for (const std::unique_ptr<QueueEntry> &entry : m_entries)
        if (entry->itemIndex == itemIndex)
            return *entry;
    m_entries.push_back(std::make_unique<QueueEntry>());
    return *m_entries.back();
}

void CDownloadQueueView::updateEntry(quint32 workerId, const QString &name, const QString &message, int itemIndex,
                                     int done, int total)
{
    {
        OwnerLock guard(m_owner);
        QueueEntry &entry = entryFor(itemIndex);
        entry.workerId = workerId;
        entry.name = unsharedCopy(name);
        entry.description = unsharedCopy(message);
        entry.itemIndex = itemIndex;
        entry.done = done;
        entry.total = total;
        entry.indexText = QString::asprintf("%d", itemIndex);
        entry.doneText = QString::asprintf("%d", done);
        entry.totalText = QString::asprintf("%d", total);
    }
    scheduleTableRefresh();
}

void CDownloadQueueView::clearEntries()
{
    {
        OwnerLock guard(m_owner);
        m_entries.clear();
    }
    scheduleTableRefresh();
}

int CDownloadQueueView::entryCount()
{
    OwnerLock guard(m_owner);
    return int(m_entries.size());
}

void CDownloadQueueView::scheduleTableRefresh()
{
    if (vk::platform::isUiThread()) {
        refreshTable();
        return;
    }
    // A worker never waits for the interface thread: it marks the table stale and the next tick
    // of the sync timer refreshes it, reading the row count under the lock.
    m_refreshPending.store(true);
}

void CDownloadQueueView::applyPendingChanges()
{
    if (m_refreshPending.exchange(false))
        refreshTable();
    const int buttons = m_pendingButtons.exchange(kNoButtonChange);
    if (buttons != kNoButtonChange)
        applyButtonStates(buttons);
}

void CDownloadQueueView::refreshTable()
{
    m_refreshPending.store(false);
    const int count = entryCount();
    m_table->SetItemCountEx(count, vk::LVSICF_NOINVALIDATEALL);
    m_table->Invalidate();
}

void CDownloadQueueView::getDispInfo(CListCtrlEx *, vk::NMLVDISPINFO *info)
{
    vk::LVITEM &item = info->item;
    if (!(item.mask & vk::LVIF_TEXT))
        return;
    // no check box in any row
    item.mask |= vk::LVIF_STATE;
    item.stateMask = vk::LVIS_STATEIMAGEMASK;

    OwnerLock guard(m_owner);
    if (item.iItem < 0 || item.iItem >= int(m_entries.size()))
        return;
    item.iImage = 0;
    item.state = 1;
    const QueueEntry &entry = *m_entries[size_t(item.iItem)];
    // the table keeps its own copy of the text, made here under the lock
    switch (item.iSubItem) {
    case 0: item.pszText = unsharedCopy(entry.indexText); break;
    case 1: item.pszText = unsharedCopy(entry.name); break;
    case 2: item.pszText = unsharedCopy(entry.doneText); break;
    case 3: item.pszText = unsharedCopy(entry.totalText); break;
    case 4: item.pszText = unsharedCopy(entry.description); break;
    default: break;
    }
}

void CDownloadQueueView::onClick(CListCtrlEx *, vk::NMITEMACTIVATE *) {}

void CDownloadQueueView::onHeaderCheck(CListCtrlEx *, int) {}

void CDownloadQueueView::onRowRightClicked(int row, const QPoint &globalPos)
{
    if (row < 0)
        return;
    // "重新下载" has no action of its own; the row is only remembered.
    m_clickedRow = row;
    m_rowPopup->popup(globalPos);
}

// ---- Buttons ----

void CDownloadQueueView::setButtonStates(bool pause, bool resume, bool cancel, bool clear)
{
    const int states = (pause ? kPauseOn : 0) | (resume ? kContinueOn : 0) | (cancel ? kCancelOn : 0)
                       | (clear ? kClearOn : 0);
    if (!vk::platform::isUiThread()) {
        m_pendingButtons.store(states);   // applied on the next tick of the sync timer
        return;
    }
    m_pendingButtons.store(kNoButtonChange);   // this newer state wins over one still waiting
    applyButtonStates(states);
}

void CDownloadQueueView::applyButtonStates(int states)
{
    m_pause->setEnabled(states & kPauseOn);
    m_continue->setEnabled(states & kContinueOn);
    m_cancel->setEnabled(states & kCancelOn);
    m_clear->setEnabled(states & kClearOn);
}

void CDownloadQueueView::showRunStarted()
{
    setButtonStates(true, false, true, false);
}

void CDownloadQueueView::showRunFinished()
{
    const bool cancelled = m_owner && m_owner->isCancelRequested();
    const bool paused = m_owner && m_owner->isPauseRequested();
    const bool resumable = paused && !cancelled;
    setButtonStates(false, resumable, false, !resumable);
}

void CDownloadQueueView::onContinuePressed()
{
    // The running state first: a continue with nothing left to hand back ends the run inside
    // resumeDownload, and its end-of-run state must be the one that stays.
    showRunStarted();
    if (m_owner)
        m_owner->resumeDownload();
}

// ---- Layout and background ----

void CDownloadQueueView::resizeEvent(QResizeEvent *event)
{
    CGrayDialogEx::resizeEvent(event);
    OnSize(ClientArea()->width(), ClientArea()->height());
}

void CDownloadQueueView::OnSize(int cx, int cy)
{
    if (m_table)
        m_table->setGeometry(kTableLeft, kTableTop, cx - kTableWidthSlack, cy - kTableHeightSlack);
}

void CDownloadQueueView::OnPaint(QPainter *dc)
{
    // Only where no control lies: the controls are never painted over.
    QRegion free(ClientArea()->rect());
    for (QWidget *control : ClientArea()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!control->isHidden())
            free -= control->geometry();
    dc->setClipRegion(free);
    EraseBkgnd(dc, ClientArea()->rect());
    dc->setClipping(false);
}
