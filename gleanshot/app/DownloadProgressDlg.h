#pragma once
// CDownloadProgressDlg: the modeless "下载进度" window. One row per worker thread (a label and a
// bar, claimed by the worker's key), an overall line (label and bar) and the buttons "暂停" and
// "取消", which ask the owner to pause or cancel. Only rows in use are shown; the overall line
// and the buttons move up under the last of them.
//
// The operations may be called from any thread. They change the dialog's state (row keys, texts
// and percentages, the overall line, the counters) under the dialog's own lock; the widgets follow
// that state at once on the interface thread, and within 40 ms (a timer of the interface thread)
// when the change came from another thread, which never waits for the window.
#include "gleanshot/core/IStatusMonitor.h"
#include "gleanshot/tasks/DefaultMutex.h"
#include "veneerkit/skin/GrayDialogEx.h"

#include <QString>

#include <array>
#include <atomic>

class CNormButton;
class QLabel;
class QProgressBar;
class QTimer;

class CDownloadProgressDlg : public CGrayDialogEx
{
    Q_OBJECT
public:
    static constexpr quint32 IDD = 138;
    static constexpr int kRowCount = 10;
    // Control ids (also each control's objectName): row n uses kFirstRowLabelId + 2n (label) and
    // kFirstRowLabelId + 2n + 1 (bar).
    static constexpr int kFirstRowLabelId = 1026;
    static constexpr int kOverallLabelId = 1056;
    static constexpr int kOverallBarId = 1057;
    static constexpr int kPauseId = 1046;
    static constexpr int kCancelId = 2;

    // `owner` receives the buttons' requests (not owned); `ownerWindow` becomes the parent
    // window. Builds the controls of template 138; nothing is shown.
    CDownloadProgressDlg(IStatusMonitor *owner, QWidget *ownerWindow = nullptr);
    ~CDownloadProgressDlg() override;

    // Initialises the window (rows, centred on the screen's working area, relayout), then moves
    // it 100 pixels right and 200 pixels down; it stays hidden. Interface thread only.
    virtual void createWindow();
    // Frees every row.
    virtual void resetRows();
    // Shows `text` and `percent` (0..100) in the row of `key`: the first row whose key is `key`
    // or free. Does nothing when all rows belong to other keys.
    virtual void setThreadRow(quint32 key, const QString &text, int percent);
    // mode < 0: the overall label shows `text`. Otherwise one more item has started: the label
    // shows "[count/total] 正在下载宝贝数据: text" and the bar the count.
    virtual void setOverall(const QString &text, int mode);
    // A new run of n items: the overall bar's range 0..n, the count back to 0.
    virtual void setTotal(int n);
    // Shows the rows in use and moves the overall line and the buttons under them.
    virtual void relayout();

    QLabel *rowLabel(int row) const { return m_rowWidgets[size_t(row)].label; }
    QProgressBar *rowBar(int row) const { return m_rowWidgets[size_t(row)].bar; }
    quint32 rowKey(int row);
    QLabel *overallLabel() const { return m_overallLabel; }
    QProgressBar *overallBar() const { return m_overallBar; }
    CNormButton *pauseButton() const { return m_pause; }
    CNormButton *cancelButton() const { return m_cancel; }
    int itemCount();
    int itemTotal();

    // Escape is the cancel command: it asks the owner to cancel; the window stays.
    void reject() override;

protected:
    bool OnInitDialog() override;

private:
    struct ProgressRow
    {
        quint32 key = 0;   // the worker shown in the row, 0 while free
        QString text;
        int percent = 0;
    };
    struct RowWidgets
    {
        QLabel *label = nullptr;
        QProgressBar *bar = nullptr;
    };

    void buildTemplate();
    void connectButtons();
    void centreOnWorkArea();
    // The widgets follow the state now (interface thread) or at the next timer tick.
    void publish();
    // Interface thread: shows the state, the rows in use, and moves the overall line and the
    // buttons under them.
    void syncWidgets();
    void moveOverallLineTo(const RowWidgets &place);

    IStatusMonitor *m_owner;
    std::array<RowWidgets, kRowCount> m_rowWidgets;
    QLabel *m_overallLabel = nullptr;
    QProgressBar *m_overallBar = nullptr;
    CNormButton *m_pause = nullptr;
    CNormButton *m_cancel = nullptr;
    QTimer *m_syncTimer = nullptr;
    std::atomic<bool> m_stale{false};

    DefaultMutex m_lock;   // guards the state below
    std::array<ProgressRow, kRowCount> m_rows;
    QString m_overallText;
    int m_overallRange = 100;
    int m_overallPosition = 0;
    int m_count = 0;
    int m_total = 0;
};
