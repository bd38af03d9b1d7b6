#pragma once
// CImageDownloadDlg: the main window "Vantorell V2.0" (template 102, menu 130). A skinned window
// with a tab control of three pages (the browser, the download page, the download queue) and a
// one-line status bar; it is the program's IStatusMonitor.
//
// Threads: every IStatusMonitor operation may be called from any thread. The flags are atomics.
// A status text from another thread never waits: the latest one is shown by a 40 ms timer of the
// interface thread (as the queue page does with its rows). Page changes (the queue brought to the
// front, a continue) reach the interface thread through vk::platform::callOnUiThread, never while
// the window's own lock is held.
//
// Closing (the frame's close button, the system menu, "退出"): when nothing is working the
// window closes at once. Otherwise the cancel and closing flags are set together, the waiting
// tasks of both pools are withdrawn and deleted, and a 1-second timer polls until both pools are
// idle and no run thread, crawl, thumbnail loader or page grab is active; only then does the
// window end its modal run, so nothing that works ever calls onto a destroyed window. The
// interface thread never blocks meanwhile.
#include "gleanshot/app/DownloadProgressDlg.h"
#include "gleanshot/app/DownloadQueueView.h"
#include "gleanshot/app/shell/ShellPages.h"
#include "gleanshot/core/IStatusMonitor.h"
#include "gleanshot/tasks/DefaultMutex.h"
#include "veneerkit/skin/GrayDialogEx.h"
#include "veneerkit/skin/NormStatic.h"
#include "veneerkit/skin/NormTabCtrl.h"

#include <QPixmap>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>

class QAction;

class CImageDownloadDlg : public CGrayDialogEx, public IStatusMonitor
{
    Q_OBJECT
public:
    static constexpr quint32 IDD = 102;
    static constexpr quint32 kMenuId = 130;
    static constexpr quint32 kIconId = 128;
    static constexpr quint32 kAboutStringId = 101;
    static constexpr int kTabsId = 1006;
    static constexpr int kStatusBarId = 1017;
    // Menu 130.
    static constexpr quint32 ID_EXIT = 32785;
    static constexpr quint32 ID_BASIC_SETTINGS = 32783;
    static constexpr quint32 ID_ADVANCED_SETTINGS = 32784;
    static constexpr quint32 ID_ABOUT = 32794;
    // The system menu's About entry.
    static constexpr quint32 IDM_ABOUTBOX = 0x10;
    // The close protocol's polling timer and its period.
    static constexpr int kCloseTimerId = 2;
    static constexpr int kCloseTimerMs = 1000;
    // Tab (and page) indices.
    enum Page : int { kBrowserPage = 0, kDownloadPage = 1, kQueuePage = 2 };

    // The window owns both pages. Nothing is shown until the window is (or DoModal runs).
    CImageDownloadDlg(std::unique_ptr<IBrowserPage> browserView, std::unique_ptr<IDownloadPage> downloadView,
                      QWidget *parent = nullptr);
    ~CImageDownloadDlg() override;

    // --- IStatusMonitor (any thread) ---
    void setItemTotal(int total) override;
    void setOverallText(QString text) override;
    void itemStarted(QString itemName) override;
    void setStatusText(QString text) override;
    void reportProgress(quint32 workerId, QString item, QString message, int itemIndex, int done,
                        int total) override;
    void downloadStarted() override;
    void requestCancel() override;
    int isCancelRequested() override;
    void requestPause() override;
    int isPauseRequested() override;
    void resumeDownload() override;
    void resetFlags() override;
    void downloadFinished() override;
    int hasNoProgressWindow() override;
    void lock() override;
    void unlock() override;
    void detachProgressWindow() override;
    int isClosing() override;
    void showQueueCleared() override;
    void showQueue() override;

    // --- The window ---
    void OnSysCommand(quint32 command) override;
    void OnSysClose() override;
    void OnMenuCommand(quint32 id) override;
    QPixmap GetIcon() const override;
    // Enter and Escape: nothing, the main window stays.
    void accept() override {}
    void reject() override {}

    CNormTabCtrl &tabs() { return m_tabs; }
    CNormStatic &statusBar() { return m_statusBar; }
    IBrowserPage &browserView() { return *m_browserView; }
    IDownloadPage &downloadView() { return *m_downloadView; }
    CDownloadQueueView &queueView() { return m_queueView; }
    CDownloadProgressDlg &progressDialog() { return m_progressDialog; }
    // The page rectangle inside the tab control.
    QRect pageRect() const;
    // A command of menu 130 by its id (nullptr for none).
    QAction *menuAction(quint32 id) const;
    // True from the first close request until the window has ended its run.
    bool isCloseWaiting() const { return m_closeTimer.isActive(); }

    // The progress window that status reports are passed on to; nothing in the program attaches
    // one (hasNoProgressWindow stays 1). Interface thread.
    void attachProgressWindow(CDownloadProgressDlg *window) { m_attachedProgressWindow.store(window); }

protected:
    bool OnInitDialog() override;
    void OnPaint(QPainter *dc) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildTemplate();
    void buildMenu();
    void insertTabs();
    void placePage(CColorDialogEx *page, bool visible);
    void OnSize(int cx, int cy);
    void onTabSelected(int index);
    void showOnlyPage(int index);
    void bringQueueToFront(bool clearRows);
    void showAbout();
    void showBasicSettings();
    void showAdvancedSettings();
    // Menu commands that open a dialog are refused, and shown disabled, while a crawl runs.
    bool dialogsAllowed() const;
    void updateMenuStates();
    void applyStatusText();
    void onStatusTick();
    bool nothingWorking() const;
    void withdrawWaitingTasks();
    void onCloseTick();
    void finishClose();

    QPixmap m_icon;
    std::atomic<int> m_pauseRequested{0};
    std::atomic<int> m_cancelRequested{0};
    std::atomic<int> m_closing{0};
    DefaultMutex m_mutex;
    CNormTabCtrl m_tabs;
    std::unique_ptr<IBrowserPage> m_browserView;
    std::unique_ptr<IDownloadPage> m_downloadView;
    CDownloadQueueView m_queueView;
    CNormStatic m_statusBar;
    CDownloadProgressDlg m_progressDialog;
    std::atomic<CDownloadProgressDlg *> m_attachedProgressWindow{nullptr};

    // The status bar exists from the window's initialisation until its destruction begins.
    std::atomic<bool> m_statusBarReady{false};
    bool m_pagesPlaced = false;
    // The latest status text (a copy of its own, made and read under the mutex) and whether one
    // from another thread waits for the status timer.
    std::mutex m_statusTextMutex;
    QString m_statusText;
    std::atomic<bool> m_statusTextPending{false};
    QTimer m_statusTimer;
    QTimer m_closeTimer;
};
