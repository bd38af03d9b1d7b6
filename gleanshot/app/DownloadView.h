#pragma once
// CDownloadView: the download page of the main window (template 131). The user picks a mode,
// types or chooses an address and presses "获取宝贝" (or Enter): the shop crawl lists the items in
// the item list. "开始下载" turns the ticked rows into download tasks on the download pool, on a
// run thread of their own (DownloadRun), and "下载继续" hands a paused run's tasks back.
//
// The page owns the two pools of the program (download: 5 workers, 100000 tasks; picture: 2
// workers, 10000 tasks), the crawl and the item list. It is the item processing of its download
// tasks, the download context of the naming, the view of its picture tasks and the sink of the
// crawl's items.
//
// Threads: the crawl runs on the interface thread inside onFetchItems; the run thread, the picture
// tasks and the download tasks reach the widgets only through vk::platform::callOnUiThread. The
// interface thread never waits for them: the main window polls isBusy() (after withdrawing the
// waiting tasks and raising cancel and closing) before it destroys the page. The destructor, as a
// last resort, processes events until the run and both pools are idle.
#include "gleanshot/app/DialogTemplate.h"
#include "gleanshot/harvest/IDownloadContext.h"
#include "gleanshot/harvest/IFolderOpener.h"
#include "gleanshot/harvest/IPendingItemSink.h"
#include "gleanshot/tasks/DownloadRun.h"
#include "gleanshot/tasks/IAlbumView.h"
#include "gleanshot/tasks/IItemProcessing.h"
#include "gleanshot/tasks/ThreadPool.h"
#include "veneerkit/skin/GrayDialogEx.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class CImageTreeCtrl;
class CNormButton;
class ICookieSource;
class IStatusMonitor;
class QCheckBox;
class QComboBox;
class SettingsStore;
class ShopCrawler;

class CDownloadView : public CGrayDialogEx,
                      public IItemProcessing,
                      public IDownloadContext,
                      public IAlbumView,
                      public IPendingItemSink
{
    Q_OBJECT
public:
    static constexpr quint32 IDD = 131;
    // Control ids (also each control's objectName).
    static constexpr int IDC_MODE_CAPTION = 1058;
    static constexpr int IDC_WHOLE_SHOP = 1007;      // radio group: 1007, 1008, 1009 = crawl mode 0, 1, 2
    static constexpr int IDC_CATEGORY = 1008;
    static constexpr int IDC_SINGLE_ITEM = 1009;
    static constexpr int IDC_ADDRESS_CAPTION = 1059;
    static constexpr int IDC_ADDRESS = 1025;
    static constexpr int IDC_FETCH_ITEMS = 1010;     // "获取宝贝"
    static constexpr int IDC_START_DOWNLOAD = 1005;  // "开始下载"
    static constexpr int IDC_CONTINUE = 1012;        // "下载继续"
    static constexpr int IDC_SELECT_ALL = 1016;      // "全选"
    static constexpr int IDC_ITEM_LIST = 1019;
    static constexpr int IDC_BLANK = 1011;
    // The main menu's "基本设置", passed on by the main window (see onCommand).
    static constexpr quint32 kBasicSettingsCommand = 32783;

    static constexpr quint32 kDownloadWorkers = 5, kDownloadTasks = 100000;
    static constexpr quint32 kPictureWorkers = 2, kPictureTasks = 10000;
    static constexpr int kMinWorkers = 1, kMaxWorkers = 10;
    // The list's place: x 10, y 70, and 10 right and bottom of the client area.
    static constexpr int kListLeft = 10, kListTop = 70, kListWidthSlack = 20, kListHeightSlack = 80;

    // Builds the page (a child page without caption) and its controls over the settings store;
    // the rest of the initialisation (columns, settings, display, pools, history) happens when the
    // page initialises (InitDialog or the first show).
    explicit CDownloadView(SettingsStore &store, QWidget *parent = nullptr);
    ~CDownloadView() override;

    // ---- Set by the owner, before the page is initialised; none is owned ----
    // The main window's status interface; also the item list's owner.
    void setStatusMonitor(IStatusMonitor *monitor);
    IStatusMonitor *statusMonitor() const { return m_monitor; }
    // The browser's cookie cache for the crawl; may be null (no cookies sent).
    void setCookieSource(const ICookieSource *cookies);
    // What opens the run folder when a run ends; the desktop's file browser unless replaced.
    void setFolderOpener(IFolderOpener *opener);
    // The server of item description scripts (the marketplace's unless replaced). Any thread.
    void setDescriptionHost(const QString &host);
    QString descriptionHost() const;

    // ---- Handlers ----
    // "获取宝贝" and Enter: a whole crawl, on this thread. Returns at once while a crawl, a picture
    // task or a run is active.
    void onFetchItems();
    // "开始下载": makes the run folder (download directory "/" shopHost) and starts a run over a
    // snapshot of the rows. Nothing before the first crawl or while a run is active.
    void onStartDownload();
    // "下载继续" (also the main window's resumeDownload): hands the paused tasks back.
    void onContinueDownload();
    // "全选": every row ticked or unticked as the check box now is.
    void onSelectAll();
    // The basic settings dialog; on OK the display mode and the worker count are applied.
    void showBasicSettings();
    // A command passed on by the main window; true when the page handled it.
    bool onCommand(quint32 id);

    // ---- What the main window reads before it closes ----
    bool isCrawlActive() const;
    // A picture task (the crawl's loader or a thumbnail update) waiting or running.
    bool isLoaderActive();
    bool isRunActive() const { return m_run.isActive(); }
    // Any of the three, or a download task waiting or running.
    bool isBusy();
    ThreadPool &downloadPool() { return m_downloadPool; }
    ThreadPool &picturePool() { return m_picturePool; }
    CImageTreeCtrl *itemList() const { return m_list; }
    int pausedTaskCount() const { return m_run.pausedTaskCount(); }

    // ---- Controls ----
    CNormButton *button(int id) const;
    QComboBox *addressBox() const;
    QCheckBox *selectAllBox() const;
    // The mode radio group's value (0, 1, 2).
    int crawlMode() const;
    const gleanshot::dialog_template::Controls &Controls() const { return m_controls; }

    // ---- IDownloadContext (any thread) ----
    QString shopHost() const override;
    int totalAlbums() const override { return m_totalAlbums.load(); }
    int selectedAlbums() const override { return m_selectedAlbums.load(); }

    // ---- IItemProcessing (download-pool workers) ----
    void processItem(qint32 listPosition, QString itemAddress, QString itemName,
                     QString runDirectory) override;

    // ---- IAlbumView (picture-pool workers) ----
    void showPendingItems() override;
    void enableButton(int controlId) override;
    void tickCheckBox(int controlId) override;
    void loadThumbnails() override;

    // ---- IPendingItemSink (the crawl) ----
    void addPendingItem(QString pictureAddress, QString itemAddress, QString name) override;
    void clearItems() override;

    // The worker count a threadCount from the settings gives: the nearest of 1 and 10 when outside.
    static int clampedWorkerCount(int threadCount);

    // Enter does nothing else and Escape nothing at all: the page never closes.
    void accept() override;
    void reject() override;

protected:
    bool OnInitDialog() override;
    void OnPaint(QPainter *dc) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Places the list for a client size.
    void OnSize(int cx, int cy);

private:
    void buildControls();
    void setUpList();
    void applyDisplayMode(int mode, bool updateThumbnails);
    void applyWorkerCount(int threadCount);
    void fillAddressHistory();
    void crawlEnded();
    void rememberShopHost();
    QList<DownloadRun::Row> rowSnapshot() const;
    void runEnded(DownloadRun::Outcome outcome, const QString &runDirectory);
    void setRunButtons(bool fetch, bool start, bool resume);
    void waitUntilIdle();

    SettingsStore &m_store;
    IStatusMonitor *m_monitor = nullptr;
    const ICookieSource *m_cookies = nullptr;
    SystemFolderOpener m_systemOpener;
    IFolderOpener *m_opener = &m_systemOpener;

    ThreadPool m_downloadPool{kDownloadWorkers, kDownloadTasks};
    ThreadPool m_picturePool{kPictureWorkers, kPictureTasks};
    DownloadRun m_run{m_downloadPool, *this};
    std::unique_ptr<ShopCrawler> m_crawler;
    std::atomic<bool> m_loaderQueued{false};

    mutable std::mutex m_textMutex;   // guards the two texts below, read by workers
    QString m_shopHost;
    QString m_descriptionHost;
    std::atomic<int> m_totalAlbums{0};
    std::atomic<int> m_selectedAlbums{0};
    int m_selectAll = 0;

    gleanshot::dialog_template::Controls m_controls;
    CImageTreeCtrl *m_list = nullptr;
};
