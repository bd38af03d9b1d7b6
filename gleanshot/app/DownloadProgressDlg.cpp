/*
 * Keeps the progress of a multi-threaded download as plain data under one mutex and copies it to
 * labels, bars and buttons on the interface thread. The setters change the data, leave the lock
 * and then call publish, which either runs syncWidgets directly or sets m_stale for the 40 ms
 * timer to find. The constructor builds the controls and starts that timer, while createWindow
 * does the initialisation and positioning. The pause and cancel buttons change nothing here; they
 * pass a request to the owner if there is one.
 */
#include "gleanshot/app/DownloadProgressDlg.h"

#include "veneerkit/platform/UiThread.h"
#include "veneerkit/skin/NormButton.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

// Template 138, in dialog units (client area). Rows are kRowPitch apart, each a label over a bar;
// the overall line sits under the tenth row and the buttons under it.
const QSize kTemplateClient(260, 232);
constexpr int kMarginX = 7;
constexpr int kLineWidth = 246;
constexpr int kFirstRowTop = 7;
constexpr int kRowPitch = 18;
constexpr int kBarOffset = 9;
constexpr int kLineHeight = 8;
const QRect kPauseRect(146, 210, 50, 14);
const QRect kCancelRect(203, 210, 50, 14);

// Passing kRowCount as the row gives the place of the overall line: 7 + 10 * 18 = 187, just below
// the tenth row, whose label starts at 169.
QRect labelUnits(int row)
{
    return QRect(kMarginX, kFirstRowTop + row * kRowPitch, kLineWidth, kLineHeight);
}

// The bar starts 9 units under its label's top, so row 0 has its label at 7 to 15 and its bar at
// 16 to 24, one unit above the next label at 25.
QRect barUnits(int row)
{
    return QRect(kMarginX, kFirstRowTop + row * kRowPitch + kBarOffset, kLineWidth, kLineHeight);
}

// How often changes made by other threads reach the widgets.
constexpr int kSyncIntervalMs = 40;
// Where the dialog goes after initialisation, relative to where it was.
constexpr int kCreateShiftX = 100;
constexpr int kCreateShiftY = 200;
// relayout: buttons 20 pixels under the overall bar, 20 high; the window 90 taller than the bar's bottom.
constexpr int kButtonGap = 20;
constexpr int kButtonHeight = 20;
constexpr int kWindowBelowBar = 90;
// The platform's progress bars take 16-bit ranges.
constexpr int kMaxBarRange = 0xFFFF;

// Total and count are limited separately, so with 70000 items the bar's range stops at 65535 while
// the overall text still shows the real numbers. A negative value becomes 0.
int barLimit(int value)
{
    return std::clamp(value, 0, kMaxBarRange);
}

} // namespace

CDownloadProgressDlg::CDownloadProgressDlg(IStatusMonitor *owner, QWidget *ownerWindow)
    : CGrayDialogEx(IDD, ownerWindow), m_owner(owner)
{
    setWindowTitle(QStringLiteral("下载进度"));
    buildTemplate();
    connectButtons();
    m_syncTimer = new QTimer(this);
    m_syncTimer->setInterval(kSyncIntervalMs);
    connect(m_syncTimer, &QTimer::timeout, this, [this] {
        // syncWidgets clears the flag itself, so a tick with nothing new costs one atomic read.
        if (m_stale.load())
            syncWidgets();
    });
    m_syncTimer->start();
}

CDownloadProgressDlg::~CDownloadProgressDlg() = default;

void CDownloadProgressDlg::buildTemplate()
{
    const QRect client = GetClientRect();
    // The difference between the window and its client area is added back below, so that the
    // client area, not the whole window, gets the template's size.
    const QSize frame = size() - client.size();
    resize(MapDialogRect(QRect(QPoint(0, 0), kTemplateClient)).size() + frame);
    QWidget *area = ClientArea();
    for (int row = 0; row < kRowCount; ++row) {
        RowWidgets &entry = m_rowWidgets[size_t(row)];
        // The caption goes into the state as well, because syncWidgets sets each label from m_rows
        // and would otherwise blank it.
        m_rows[size_t(row)].text = QStringLiteral("线程%1").arg(row + 1);
        entry.label = new QLabel(m_rows[size_t(row)].text, area);
        entry.label->setObjectName(QString::number(kFirstRowLabelId + 2 * row));
        entry.label->setGeometry(MapDialogRect(labelUnits(row)));
        entry.bar = new QProgressBar(area);
        entry.bar->setObjectName(QString::number(kFirstRowLabelId + 2 * row + 1));
        entry.bar->setGeometry(MapDialogRect(barUnits(row)));
        entry.bar->setTextVisible(false);
    }
    m_overallLabel = new QLabel(area);
    m_overallLabel->setObjectName(QString::number(kOverallLabelId));
    m_overallLabel->setGeometry(MapDialogRect(labelUnits(kRowCount)));
    m_overallBar = new QProgressBar(area);
    m_overallBar->setObjectName(QString::number(kOverallBarId));
    m_overallBar->setGeometry(MapDialogRect(barUnits(kRowCount)));
    m_overallBar->setTextVisible(false);
    m_pause = new CNormButton(QStringLiteral("暂停"), area);
    m_pause->setObjectName(QString::number(kPauseId));
    m_pause->setGeometry(MapDialogRect(kPauseRect));
    m_cancel = new CNormButton(QStringLiteral("取消"), area);
    m_cancel->setObjectName(QString::number(kCancelId));
    m_cancel->setGeometry(MapDialogRect(kCancelRect));
    // Qt lets Enter press an auto-default button in a dialog; switched off, a stray Enter does not
    // pause or cancel the run that way.
    for (CNormButton *control : {m_pause, m_cancel})
        control->setAutoDefault(false);
}

void CDownloadProgressDlg::connectButtons()
{
    connect(m_pause, &QPushButton::clicked, this, [this] {
        if (m_owner)
            m_owner->requestPause();
    });
    connect(m_cancel, &QPushButton::clicked, this, &CDownloadProgressDlg::reject);
}

void CDownloadProgressDlg::reject()
{
    // The base class's reject is deliberately not called, since that is what would close the
    // dialog.
    if (m_owner)
        m_owner->requestCancel();
}

void CDownloadProgressDlg::publish()
{
    // Call this with m_lock released: syncWidgets takes the same lock.
    if (vk::platform::isUiThread())
        syncWidgets();
    else
        m_stale.store(true);   // the sync timer applies it; a worker never waits for the window
}

// ---- Creation ----

void CDownloadProgressDlg::createWindow()
{
    InitDialog();
    move(pos() + QPoint(kCreateShiftX, kCreateShiftY));
}

bool CDownloadProgressDlg::OnInitDialog()
{
    CGrayDialogEx::OnInitDialog();
    // This range matches the 0 to 100 limit that setThreadRow puts on percentages.
    for (const RowWidgets &row : m_rowWidgets)
        row.bar->setRange(0, 100);
    centreOnWorkArea();
    relayout();
    return true;
}

void CDownloadProgressDlg::centreOnWorkArea()
{
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame geometry is used because move() places a window by its frame's corner, not by its
    // client area.
    QRect placed = frameGeometry();
    placed.moveCenter(screen->availableGeometry().center());
    move(placed.topLeft());
}

// ---- Rows ----

void CDownloadProgressDlg::resetRows()
{
    DefaultMutexLocker guard(m_lock);
    // Clearing the key is enough to free a row; its old text and percentage stay until the next
    // claim overwrites them.
    for (ProgressRow &row : m_rows)
        row.key = 0;
}

quint32 CDownloadProgressDlg::rowKey(int row)
{
    // The index is not checked, so row must be 0 to kRowCount - 1.
    DefaultMutexLocker guard(m_lock);
    return m_rows[size_t(row)].key;
}

void CDownloadProgressDlg::setThreadRow(quint32 key, const QString &text, int percent)
{
    {
        DefaultMutexLocker guard(m_lock);
        // One search serves both lookup and claim because rows fill from the top and are freed
        // only all together, so a key's own row comes before the first free one. With keys 7, 9,
        // 0, key 9 finds index 1 and key 12 claims index 2. Key 0 means free, so a worker's key
        // must not be 0.
        const auto row = std::find_if(m_rows.begin(), m_rows.end(),
                                      [key](const ProgressRow &r) { return r.key == 0 || r.key == key; });
        if (row == m_rows.end())
            return;
        const int number = int(row - m_rows.begin()) + 1;
        row->key = key;
        row->text = QString::asprintf("线程 %02d: %s", number, text.toUtf8().constData());
        row->percent = std::clamp(percent, 0, 100);
    }
    relayout();
}

void CDownloadProgressDlg::setOverall(const QString &text, int mode)
{
    {
        DefaultMutexLocker guard(m_lock);
        if (mode < 0) {
            // Builds a separate buffer, so the stored text shares none with the caller's string.
            // Count and bar stay as they are.
            m_overallText = QString(text.constData(), text.size());
        } else {
            ++m_count;
            // The total grows if more items start than were announced: after setTotal(3), the
            // fourth call shows [4/4].
            m_total = std::max(m_total, m_count);
            m_overallText =
                QString::asprintf("[%d/%d] 正在下载宝贝数据: %s", m_count, m_total, text.toUtf8().constData());
            m_overallRange = barLimit(m_total);
            m_overallPosition = barLimit(m_count);
        }
    }
    publish();
}

void CDownloadProgressDlg::setTotal(int n)
{
    {
        DefaultMutexLocker guard(m_lock);
        m_total = n;
        m_count = 0;
        m_overallRange = barLimit(n);
    }
    publish();
}

int CDownloadProgressDlg::itemCount()
{
    DefaultMutexLocker guard(m_lock);
    return m_count;
}

int CDownloadProgressDlg::itemTotal()
{
    DefaultMutexLocker guard(m_lock);
    return m_total;
}

// ---- Widgets and layout ----

void CDownloadProgressDlg::relayout()
{
    publish();
}

void CDownloadProgressDlg::syncWidgets()
{
    // Cleared before the state is read: a change made during the copy sets the flag again and the
    // next tick picks it up. Clearing it afterwards could lose that change.
    m_stale.store(false);
    std::array<ProgressRow, kRowCount> rows;
    QString overallText;
    int range = 0, position = 0;
    {
        // The lock covers only the copying; the widgets are updated after it is released, so
        // workers are not held up by drawing.
        DefaultMutexLocker guard(m_lock);
        for (size_t row = 0; row < m_rows.size(); ++row)
            rows[row] = {m_rows[row].key, QString(m_rows[row].text.constData(), m_rows[row].text.size()),
                         m_rows[row].percent};
        overallText = QString(m_overallText.constData(), m_overallText.size());
        range = m_overallRange;
        position = m_overallPosition;
    }
    for (size_t row = 0; row < rows.size(); ++row) {
        const RowWidgets &widgets = m_rowWidgets[row];
        widgets.label->setText(rows[row].text);
        widgets.bar->setValue(rows[row].percent);
        widgets.label->setVisible(rows[row].key != 0);
        widgets.bar->setVisible(rows[row].key != 0);
    }
    m_overallLabel->setText(overallText);
    m_overallBar->setRange(0, range);
    m_overallBar->setValue(position);
    const auto firstFree = std::find_if(rows.begin(), rows.end(), [](const ProgressRow &r) { return r.key == 0; });
    if (firstFree != rows.end())
        moveOverallLineTo(m_rowWidgets[size_t(firstFree - rows.begin())]);
}

void CDownloadProgressDlg::moveOverallLineTo(const RowWidgets &place)
{
    // The free row's label and bar are hidden but keep their geometry, which makes them usable as
    // a placeholder.
    m_overallLabel->setGeometry(place.label->geometry());
    m_overallBar->setGeometry(place.bar->geometry());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A bar at y 100 with
    // height 13 has bottom 112, which puts the buttons at 133 and makes the height below 203.
    const int buttonTop = m_overallBar->geometry().bottom() + 1 + kButtonGap;
    for (CNormButton *control : {m_pause, m_cancel})
        control->setGeometry(control->x(), buttonTop, control->width(), kButtonHeight);
    resize(width(), m_overallBar->geometry().bottom() + 1 + kWindowBelowBar);
}
