#pragma once
// CDownloadQueueView: the download-queue page of the main window. A virtual table with one row per
// item of the run (its position, name, pictures downloaded, pictures in all, last message) and
// four buttons that steer the run through the owner: pause, continue, cancel, clear the list.
//
// The rows are shared: pool workers create and update them (updateEntry) while the interface
// thread draws them. Every access to the rows is made under the owner's lock (IStatusMonitor's
// lock/unlock); the table gets copies of the cell texts, taken under that lock. A call from another
// thread never waits for the interface thread: it leaves the change in an atomic (table stale, new
// button states) and a timer of the interface thread applies it within 40 ms.
#include "gleanshot/core/IStatusMonitor.h"
#include "veneerkit/skin/GrayDialogEx.h"
#include "veneerkit/skin/IListCtrlData.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class CListCtrlEx;
class CNormButton;
class CNormMenu;
class QMenu;
class QTimer;

class CDownloadQueueView : public CGrayDialogEx, public IListCtrlData
{
    Q_OBJECT
public:
    static constexpr quint32 IDD = 144;
    // Control ids (also each control's objectName).
    static constexpr int kTableId = 1019;
    static constexpr int kPauseId = 1046;
    static constexpr int kContinueId = 1012;
    static constexpr int kCancelId = 1007;
    static constexpr int kClearId = 1009;
    // The row menu and its one command.
    static constexpr quint32 kRowMenuId = 173;
    static constexpr quint32 kRedownloadCommand = 32795;

    // Builds the page (a child page without caption) and its controls; all four buttons start
    // disabled. The columns are set up when the page initialises (InitDialog or the first show).
    explicit CDownloadQueueView(QWidget *parent = nullptr);
    ~CDownloadQueueView() override;

    // The owner whose lock guards the rows and whose operations the buttons call. Set it before
    // the page is initialised or shown; not owned.
    void setOwner(IStatusMonitor *owner) { m_owner = owner; }
    IStatusMonitor *owner() const { return m_owner; }

    // Creates or updates the row of the item `itemIndex` and repaints the table. Any thread.
    void updateEntry(quint32 workerId, const QString &name, const QString &message, int itemIndex, int done,
                     int total);
    // Deletes every row and empties the table. Any thread.
    void clearEntries();
    // Buttons for a run that starts or continues: "暂停" and "取消" on, "继续" and "清空列表" off.
    // Any thread.
    void showRunStarted();
    // Buttons for the end of a run, from the owner's flags: "继续" on exactly when the run was
    // paused and not cancelled, "清空列表" on exactly when it was not. Any thread.
    void showRunFinished();

    // --- IListCtrlData ---
    void getDispInfo(CListCtrlEx *list, vk::NMLVDISPINFO *info) override;
    void onClick(CListCtrlEx *list, vk::NMITEMACTIVATE *click) override;
    void onHeaderCheck(CListCtrlEx *list, int state) override;

    CListCtrlEx *table() const { return m_table; }
    // One of the four buttons by its id, or nullptr.
    CNormButton *button(int id) const;
    // The row last right-clicked, -1 before any.
    int clickedRow() const { return m_clickedRow; }
    // Number of rows (taken under the owner's lock).
    int entryCount();
    // The drop-down that a right click on a row opens (the first pop-up of menu 173).
    QMenu *rowMenu() const { return m_rowPopup; }

protected:
    bool OnInitDialog() override;
    void OnPaint(QPainter *dc) override;
    void resizeEvent(QResizeEvent *event) override;
    // Places the table for a client size; the buttons stay where the template puts them.
    void OnSize(int cx, int cy);

private:
    struct QueueEntry;

    void buildTemplate();
    void buildRowMenu();
    void setupColumns();
    void connectButtons();
    void setButtonStates(bool pause, bool resume, bool cancel, bool clear);
    void onRowRightClicked(int row, const QPoint &globalPos);
    void onContinuePressed();
    QueueEntry &entryFor(int itemIndex);
    // Tells the table the current row count and repaints it: at once on the interface thread,
    // at the next tick of the sync timer from another thread.
    void scheduleTableRefresh();
    void refreshTable();
    void applyButtonStates(int states);
    // The sync timer's tick: applies what other threads left.
    void applyPendingChanges();

    IStatusMonitor *m_owner = nullptr;
    std::vector<std::unique_ptr<QueueEntry>> m_entries;
    int m_clickedRow = -1;
    std::atomic<bool> m_refreshPending{false};
    std::atomic<int> m_pendingButtons{-1};
    QTimer *m_syncTimer = nullptr;

    CListCtrlEx *m_table = nullptr;
    CNormButton *m_pause = nullptr;
    CNormButton *m_continue = nullptr;
    CNormButton *m_cancel = nullptr;
    CNormButton *m_clear = nullptr;
    CNormMenu *m_rowMenu = nullptr;
    QMenu *m_rowPopup = nullptr;
};
