#include "gleanshot/app/DownloadProgressDlg.h"

#include "veneerkit/platform/UiThread.h"
#include "veneerkit/skin/NormButton.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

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

QRect labelUnits(int row)
{
    return QRect(kMarginX, kFirstRowTop + row * kRowPitch, kLineWidth, kLineHeight);
}

QRect barUnits(int row)
{
    return QRect(kMarginX, kFirstRowTop + row * kRowPitch + kBarOffset, kLineWidth, kLineHeight);
}

// Where the dialog goes after initialisation, relative to where it was.
constexpr int kCreateShiftX = 100;
constexpr int kCreateShiftY = 200;
// relayout: buttons 20 pixels under the overall bar, 20 high; the window 90 taller than the bar's bottom.
constexpr int kButtonGap = 20;
constexpr int kButtonHeight = 20;
constexpr int kWindowBelowBar = 90;
// The platform's progress bars take 16-bit ranges.
constexpr int kMaxBarRange = 0xFFFF;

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
}

CDownloadProgressDlg::~CDownloadProgressDlg() = default;

void CDownloadProgressDlg::buildTemplate()
{
    const QRect client = GetClientRect();
    const QSize frame = size() - client.size();
    resize(MapDialogRect(QRect(QPoint(0, 0), kTemplateClient)).size() + frame);
    QWidget *area = ClientArea();
    for (int row = 0; row < kRowCount; ++row) {
        ProgressRow &entry = m_rows[size_t(row)];
        entry.label = new QLabel(QStringLiteral("线程%1").arg(row + 1), area);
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
    if (m_owner)
        m_owner->requestCancel();
}

void CDownloadProgressDlg::onUiThread(const std::function<void()> &change)
{
    vk::platform::callOnUiThread(this, change);
}

// ---- Creation ----

void CDownloadProgressDlg::createWindow()
{
    onUiThread([this] {
        InitDialog();
        move(pos() + QPoint(kCreateShiftX, kCreateShiftY));
    });
}

bool CDownloadProgressDlg::OnInitDialog()
{
    CGrayDialogEx::OnInitDialog();
    for (const ProgressRow &row : m_rows)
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
    QRect placed = frameGeometry();
    placed.moveCenter(screen->availableGeometry().center());
    move(placed.topLeft());
}

// ---- Rows ----

void CDownloadProgressDlg::resetRows()
{
    {
        DefaultMutexLocker guard(m_lock);
        for (ProgressRow &row : m_rows)
            row.key = 0;
    }
}

quint32 CDownloadProgressDlg::rowKey(int row)
{
    DefaultMutexLocker guard(m_lock);
    return m_rows[size_t(row)].key;
}

void CDownloadProgressDlg::setThreadRow(quint32 key, const QString &text, int percent)
{
    int claimed = -1;
    {
        DefaultMutexLocker guard(m_lock);
        for (int row = 0; row < kRowCount && claimed < 0; ++row) {
            if (m_rows[size_t(row)].key == 0 || m_rows[size_t(row)].key == key) {
                m_rows[size_t(row)].key = key;
                claimed = row;
            }
        }
    }
    if (claimed < 0)
        return;
    const QString shown = QString::asprintf("线程 %02d: %s", claimed + 1, text.toUtf8().constData());
    const int position = std::clamp(percent, 0, 100);
    onUiThread([this, claimed, shown, position] {
        m_rows[size_t(claimed)].label->setText(shown);
        m_rows[size_t(claimed)].bar->setValue(position);
        relayout();
    });
}

void CDownloadProgressDlg::setOverall(const QString &text, int mode)
{
    if (mode < 0) {
        onUiThread([this, text] { m_overallLabel->setText(text); });
        return;
    }
    int count = 0, total = 0;
    {
        DefaultMutexLocker guard(m_lock);
        ++m_count;
        m_total = std::max(m_total, m_count);
        count = m_count;
        total = m_total;
    }
    const QString shown =
        QString::asprintf("[%d/%d] 正在下载宝贝数据: %s", count, total, text.toUtf8().constData());
    onUiThread([this, shown, count, total] {
        m_overallLabel->setText(shown);
        m_overallBar->setRange(0, barLimit(total));
        m_overallBar->setValue(barLimit(count));
    });
}

void CDownloadProgressDlg::setTotal(int n)
{
    {
        DefaultMutexLocker guard(m_lock);
        m_total = n;
        m_count = 0;
    }
    onUiThread([this, n] { m_overallBar->setRange(0, barLimit(n)); });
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

// ---- Layout ----

void CDownloadProgressDlg::relayout()
{
    std::array<bool, kRowCount> used{};
    {
        DefaultMutexLocker guard(m_lock);
        for (int row = 0; row < kRowCount; ++row)
            used[size_t(row)] = m_rows[size_t(row)].key != 0;
    }
    onUiThread([this, used] {
        for (int row = 0; row < kRowCount; ++row) {
            m_rows[size_t(row)].label->setVisible(used[size_t(row)]);
            m_rows[size_t(row)].bar->setVisible(used[size_t(row)]);
        }
        const auto firstFree = std::find(used.begin(), used.end(), false);
        if (firstFree != used.end())
            moveOverallLineTo(m_rows[size_t(firstFree - used.begin())]);
    });
}

void CDownloadProgressDlg::moveOverallLineTo(const ProgressRow &place)
{
    m_overallLabel->setGeometry(place.label->geometry());
    m_overallBar->setGeometry(place.bar->geometry());
    const int buttonTop = m_overallBar->geometry().bottom() + 1 + kButtonGap;
    for (CNormButton *control : {m_pause, m_cancel})
        control->setGeometry(control->x(), buttonTop, control->width(), kButtonHeight);
    resize(width(), m_overallBar->geometry().bottom() + 1 + kWindowBelowBar);
}
