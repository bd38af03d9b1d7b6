#include "gleanshot/app/shell/ImageDownloadDlg.h"

#include "gleanshot/app/AboutDlg.h"
#include "gleanshot/app/AdvanceSetDlg.h"
#include "gleanshot/app/DialogTemplate.h"
#include "gleanshot/core/SettingsStore.h"
#include "gleanshot/tasks/IMonitor.h"
#include "gleanshot/tasks/ThreadPool.h"
#include "veneerkit/platform/UiThread.h"
#include "veneerkit/skin/NormButton.h"
#include "veneerkit/skin/StringTable.h"
#include "veneerkit/skin/WindowsCodes.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>

#include <initializer_list>

using namespace gleanshot::dialog_template;

namespace {


// Template 102: 542 x 386 dialog units, the tab control and the status line.
const Template kTemplate{CImageDownloadDlg::IDD, u"Vantorell V2.0", {542, 386}, {}};
const QRect kTabsRect(5, 0, 532, 371);
const QRect kStatusBarRect(0, 372, 542, 14);

const char16_t kTitle[] = u"Vantorell V2.0";
const char16_t kAboutText[] = u"关于Pelliquin(&A)...";
const char16_t *const kTabTexts[] = {u"淘宝网(有时需要登录)", u"查看下载相册", u"下载队列"};
const char16_t kCancelling[] = u"正在取消....";
const char16_t kPausing[] = u"暂停....";
const char16_t kProgressFormat[] = u"%1【%2】";
// A continue that finds nothing to hand back ends the run as a finished one.
const char16_t kRunFinished[] = u"下载完毕";

const QRgb kTabBackground = qRgb(240, 240, 240);

// The page rectangle inside the tab control's client rectangle.
constexpr int kPageLeft = 2;
constexpr int kPageTop = 23;
constexpr int kPageRight = 3;
constexpr int kPageBottom = 3;

// Layout of the client area.
constexpr int kTabsMargin = 10;
constexpr int kTabsBottomGap = 25;
constexpr int kStatusBarHeight = 22;
// How often status texts of other threads reach the status bar.
constexpr int kStatusSyncMs = 40;
// The strips of the client area that the window paints; the rest lies under the tab control.
constexpr int kBottomStrip = 30;

void registerShellStrings()
{
    if (LoadResourceString(CImageDownloadDlg::kAboutStringId).isEmpty())
        SetResourceString(CImageDownloadDlg::kAboutStringId, QString::fromUtf16(kAboutText));
}

} // namespace

// The resources of a static library are registered by name, outside any namespace.
static void initShellImages()
{
    Q_INIT_RESOURCE(shell);
}

CImageDownloadDlg::CImageDownloadDlg(std::unique_ptr<IBrowserPage> browserView,
                                     std::unique_ptr<IDownloadPage> downloadView, QWidget *parent)
    : CGrayDialogEx(IDD, parent),
      m_browserView(std::move(browserView)),
      m_downloadView(std::move(downloadView)),
      m_progressDialog(this, this)
{
    initShellImages();
    registerShellStrings();
    m_icon = QPixmap(QStringLiteral(":/gleanshot/shell/%1.png").arg(kIconId));
    SetWindowStyle(vk::kMainWindowStyle);
    buildMenu();
    buildTemplate();
    m_closeTimer.setInterval(kCloseTimerMs);
    m_closeTimer.setObjectName(QString::number(kCloseTimerId));
    connect(&m_closeTimer, &QTimer::timeout, this, &CImageDownloadDlg::onCloseTick);
    m_statusTimer.setInterval(kStatusSyncMs);
    connect(&m_statusTimer, &QTimer::timeout, this, &CImageDownloadDlg::onStatusTick);
    connect(&m_tabs, &CNormTabCtrl::selectionChanged, this, &CImageDownloadDlg::onTabSelected);
}

CImageDownloadDlg::~CImageDownloadDlg()
{
    // From here on the status bar is gone for every report, whatever thread it comes from.
    m_statusBarReady.store(false);
    m_closing.store(1);
    m_closeTimer.stop();
    m_statusTimer.stop();
    // The rows go under the window's lock, after the last worker that wrote one let go of it.
    m_queueView.clearEntries();
}

void CImageDownloadDlg::buildMenu()
{
    CNormMenu *bar = GetMenu();
    QMenu *operations = bar->AppendPopup(QStringLiteral("下载操作"));
    bar->AppendMenu(ID_EXIT, QStringLiteral("退出"), operations);
    QMenu *options = bar->AppendPopup(QStringLiteral("选项设置"));
    bar->AppendMenu(ID_BASIC_SETTINGS, QStringLiteral("基本设置"), options);
    bar->AppendMenu(ID_ADVANCED_SETTINGS, QStringLiteral("高级设置"), options);
    QMenu *help = bar->AppendPopup(QStringLiteral("帮助"));
    bar->AppendMenu(ID_ABOUT, QString::fromUtf16(kAboutText), help);
    for (QMenu *dropDown : {operations, options, help})
        connect(dropDown, &QMenu::aboutToShow, this, &CImageDownloadDlg::updateMenuStates);
}

void CImageDownloadDlg::buildTemplate()
{
    build(this, kTemplate);
    QWidget *client = ClientArea();
    m_tabs.setParent(client);
    place(this, &m_tabs, kTabsId, kTabsRect);
    m_statusBar.setParent(client);
    place(this, &m_statusBar, kStatusBarId, kStatusBarRect);
    m_statusBar.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_statusBar.setWordWrap(false);
    m_statusBar.clear();
}

QAction *CImageDownloadDlg::menuAction(quint32 id) const
{
    for (QAction *entry : const_cast<CImageDownloadDlg *>(this)->GetMenu()->actions()) {
        if (!entry->menu())
            continue;
        for (QAction *command : entry->menu()->actions())
            if (CNormMenu::ItemId(command) == id)
                return command;
    }
    return nullptr;
}

// ---- Initialisation and layout ----

bool CImageDownloadDlg::OnInitDialog()
{
    CGrayDialogEx::OnInitDialog();
    m_statusBarReady.store(true);
    m_statusTimer.start();

    const QString about = LoadResourceString(kAboutStringId);
    if (!about.isEmpty()) {
        AppendSystemMenuSeparator();
        AppendSystemMenuItem(IDM_ABOUTBOX, about);
    }
    setWindowIcon(QIcon(m_icon));
    insertTabs();

    placePage(m_browserView->page(), true);
    m_browserView->setStatusMonitor(this);
    m_browserView->page()->InitDialog();

    m_downloadView->setStatusMonitor(this);
    m_downloadView->setCookieSource(m_browserView->cookieSource());
    placePage(m_downloadView->page(), false);
    m_downloadView->page()->InitDialog();

    m_queueView.setOwner(this);
    placePage(&m_queueView, false);
    m_queueView.InitDialog();
    m_pagesPlaced = true;

    SetWindowTextW(QString::fromUtf16(kTitle));
    m_progressDialog.createWindow();
    m_tabs.SetBackgroundColor(kTabBackground);
    m_cancelRequested.store(0);
    // The pages follow the window's size from the start, not only from its first resize.
    OnSize(ClientArea()->width(), ClientArea()->height());
    return true;
}

void CImageDownloadDlg::insertTabs()
{
    for (int index = 0; index < 3; ++index)
        m_tabs.InsertItem(index, QString::fromUtf16(kTabTexts[index]), 0);
    m_tabs.SetCurSel(kBrowserPage);
}

QRect CImageDownloadDlg::pageRect() const
{
    const QRect client = m_tabs.rect();
    return QRect(QPoint(client.left() + kPageLeft, client.top() + kPageTop),
                 QPoint(client.right() - kPageRight, client.bottom() - kPageBottom));
}

void CImageDownloadDlg::placePage(CColorDialogEx *page, bool visible)
{
    page->setParent(&m_tabs);
    page->SetWindowStyle(vk::kChildPageStyle);
    page->setGeometry(pageRect());
    page->setVisible(visible);
}

void CImageDownloadDlg::resizeEvent(QResizeEvent *event)
{
    CGrayDialogEx::resizeEvent(event);
    OnSize(ClientArea()->width(), ClientArea()->height());
}

void CImageDownloadDlg::OnSize(int cx, int cy)
{
    if (!m_pagesPlaced)
        return;
    const QRect tabs(QPoint(kTabsMargin, 0), QPoint(cx - kTabsMargin - 1, cy - kTabsBottomGap - 1));
    m_tabs.MoveWindow(&tabs, true);
    const QRect page = pageRect();
    for (CColorDialogEx *view : {m_browserView->page(), m_downloadView->page(),
                                 static_cast<CColorDialogEx *>(&m_queueView)})
        view->setGeometry(page);
    m_statusBar.setGeometry(0, cy - kStatusBarHeight, cx, kStatusBarHeight);
}

void CImageDownloadDlg::OnPaint(QPainter *dc)
{
    const QRect client = ClientArea()->rect();
    if (isMinimized()) {
        EraseBkgnd(dc, client);
        dc->drawPixmap((client.width() - vk::SM_CXICON + 1) / 2, (client.height() - vk::SM_CYICON + 1) / 2,
                       m_icon.scaled(vk::SM_CXICON, vk::SM_CYICON));
        return;
    }
    // Only the margins: the area under the tab control is never painted over.
    const int cx = client.width();
    const int cy = client.height();
    EraseBkgnd(dc, 0, 0, cx, 0);
    EraseBkgnd(dc, 0, 0, kTabsMargin, cy);
    EraseBkgnd(dc, cx - kTabsMargin, 0, cx, cy);
    EraseBkgnd(dc, 0, cy - kBottomStrip, cx, cy);
}

QPixmap CImageDownloadDlg::GetIcon() const
{
    return m_icon;
}

// ---- Pages ----

void CImageDownloadDlg::onTabSelected(int index)
{
    showOnlyPage(index);
}

void CImageDownloadDlg::showOnlyPage(int index)
{
    CColorDialogEx *pages[] = {m_browserView->page(), m_downloadView->page(), &m_queueView};
    if (index < 0 || index >= 3)
        return;
    for (int i = 0; i < 3; ++i)
        pages[i]->setVisible(i == index);
}

void CImageDownloadDlg::bringQueueToFront(bool clearRows)
{
    // The rows and the buttons change at once, on the calling thread (the queue page takes both
    // from any thread): the run's tasks are already working, and on a fast connection a whole run
    // can end before the interface thread gets round to the tab, so a clear made there would wipe
    // the rows of the run itself.
    if (clearRows)
        m_queueView.clearEntries();
    m_queueView.showRunStarted();
    vk::platform::callOnUiThread(this, [this] {
        m_tabs.SetCurSel(kQueuePage);
        showOnlyPage(kQueuePage);
    });
}

// ---- Commands ----

void CImageDownloadDlg::OnSysCommand(quint32 command)
{
    if ((command & 0xFFF0) == IDM_ABOUTBOX) {
        showAbout();
        return;
    }
    CGrayDialogEx::OnSysCommand(command);
}

void CImageDownloadDlg::OnMenuCommand(quint32 id)
{
    switch (id) {
    case ID_EXIT: OnSysClose(); break;
    case ID_BASIC_SETTINGS: showBasicSettings(); break;
    case ID_ADVANCED_SETTINGS: showAdvancedSettings(); break;
    case ID_ABOUT: showAbout(); break;
    default: break;
    }
    CGrayDialogEx::OnMenuCommand(id);
}

bool CImageDownloadDlg::dialogsAllowed() const
{
    // A modal dialog opened from the crawl's event pumping would hold the crawl until its socket
    // times out; and once the window is closing, no dialog opens any more.
    return !m_downloadView->isCrawlActive() && m_closing.load() == 0;
}

void CImageDownloadDlg::updateMenuStates()
{
    const bool allowed = dialogsAllowed();
    for (quint32 id : {ID_BASIC_SETTINGS, ID_ADVANCED_SETTINGS, ID_ABOUT})
        if (QAction *command = menuAction(id))
            command->setEnabled(allowed);
}

void CImageDownloadDlg::showAbout()
{
    if (!dialogsAllowed())
        return;
    CAboutDlg(this).DoModal();
}

void CImageDownloadDlg::showBasicSettings()
{
    if (dialogsAllowed())
        m_downloadView->showBasicSettings();
}

void CImageDownloadDlg::showAdvancedSettings()
{
    if (dialogsAllowed())
        gleanshot::showAdvancedSettings(SettingsStore::instance(), this);
}

// ---- Close protocol ----

void CImageDownloadDlg::OnSysClose()
{
    if (m_closeTimer.isActive())
        return;   // already waiting for the work to end
    m_closing.store(1);
    if (nothingWorking()) {
        finishClose();
        return;
    }
    requestCancel();
    withdrawWaitingTasks();
    m_closeTimer.start();
}

bool CImageDownloadDlg::nothingWorking() const
{
    IDownloadPage &download = *m_downloadView;
    return download.picturePool().liveWorkerCount() == 0 && download.downloadPool().liveWorkerCount() == 0
           && !download.isRunActive() && !download.isCrawlActive() && !download.isLoaderActive()
           && !m_browserView->isGrabActive();
}

void CImageDownloadDlg::withdrawWaitingTasks()
{
    // Tasks that have not started never will: a run thread may still be adding its last one.
    for (ThreadPool *pool : {&m_downloadView->picturePool(), &m_downloadView->downloadPool()}) {
        QList<IMonitor *> waiting;
        pool->withdrawQueued(waiting);
        for (IMonitor *task : waiting)
            if (task->isAutoDelete())
                delete task;
    }
}

void CImageDownloadDlg::onCloseTick()
{
    withdrawWaitingTasks();
    if (nothingWorking())
        finishClose();
}

void CImageDownloadDlg::finishClose()
{
    m_closeTimer.stop();
    EndDialog(vk::IDCANCEL);
}

// ---- IStatusMonitor ----

void CImageDownloadDlg::setItemTotal(int total)
{
    if (CDownloadProgressDlg *window = m_attachedProgressWindow.load())
        window->setTotal(total);
}

void CImageDownloadDlg::setOverallText(QString text)
{
    if (CDownloadProgressDlg *window = m_attachedProgressWindow.load())
        window->setOverall(text, -1);
}

void CImageDownloadDlg::itemStarted(QString itemName)
{
    if (CDownloadProgressDlg *window = m_attachedProgressWindow.load())
        window->setOverall(itemName, 0);
}

void CImageDownloadDlg::setStatusText(QString text)
{
    if (!m_statusBarReady.load())
        return;
    {
        std::lock_guard<std::mutex> hold(m_statusTextMutex);
        m_statusText = QString(text.constData(), text.size());
    }
    if (vk::platform::isUiThread()) {
        applyStatusText();
        return;
    }
    // A worker never waits for the interface thread here: the next tick of the status timer shows
    // the latest text, so reports faster than the eye are merged.
    m_statusTextPending.store(true);
}

void CImageDownloadDlg::applyStatusText()
{
    m_statusTextPending.store(false);
    QString latest;
    {
        std::lock_guard<std::mutex> hold(m_statusTextMutex);
        latest = QString(m_statusText.constData(), m_statusText.size());
    }
    if (m_statusBarReady.load())
        m_statusBar.setText(latest);
}

void CImageDownloadDlg::onStatusTick()
{
    if (m_statusTextPending.load())
        applyStatusText();
}

void CImageDownloadDlg::reportProgress(quint32 workerId, QString item, QString message, int itemIndex,
                                       int done, int total)
{
    if (!m_statusBarReady.load())
        return;
    setStatusText(QString::fromUtf16(kProgressFormat).arg(message, item));
    m_queueView.updateEntry(workerId, item, message, itemIndex, done, total);
    if (CDownloadProgressDlg *window = m_attachedProgressWindow.load())
        window->setThreadRow(workerId, message, total < 1 ? 0 : done * 100 / total);
}

void CImageDownloadDlg::downloadStarted() {}

void CImageDownloadDlg::requestCancel()
{
    m_cancelRequested.store(1);
    setStatusText(QString::fromUtf16(kCancelling));
}

int CImageDownloadDlg::isCancelRequested()
{
    return m_cancelRequested.load();
}

void CImageDownloadDlg::requestPause()
{
    m_pauseRequested.store(1);
    setStatusText(QString::fromUtf16(kPausing));
}

int CImageDownloadDlg::isPauseRequested()
{
    return m_pauseRequested.load();
}

void CImageDownloadDlg::resumeDownload()
{
    vk::platform::callOnUiThread(this, [this] {
        m_downloadView->onContinueDownload();
        if (m_downloadView->isRunActive())
            return;
        // Nothing was waiting to be handed back: the paused run is over, and the queue's buttons
        // go back to the end-of-run state instead of staying as for a running one.
        resetFlags();
        setStatusText(QString::fromUtf16(kRunFinished));
        m_queueView.showRunFinished();
    });
}

void CImageDownloadDlg::resetFlags()
{
    m_cancelRequested.store(0);
    m_pauseRequested.store(0);
}

void CImageDownloadDlg::downloadFinished()
{
    if (CDownloadProgressDlg *window = m_attachedProgressWindow.load())
        vk::platform::callOnUiThread(window, [window] { window->EndDialog(vk::IDOK); });
    m_queueView.showRunFinished();
}

int CImageDownloadDlg::hasNoProgressWindow()
{
    return m_attachedProgressWindow.load() == nullptr ? 1 : 0;
}

void CImageDownloadDlg::lock()
{
    m_mutex.lock();
}

void CImageDownloadDlg::unlock()
{
    m_mutex.unlock();
}

void CImageDownloadDlg::detachProgressWindow()
{
    m_attachedProgressWindow.store(nullptr);
}

int CImageDownloadDlg::isClosing()
{
    return m_closing.load();
}

void CImageDownloadDlg::showQueueCleared()
{
    bringQueueToFront(true);
}

void CImageDownloadDlg::showQueue()
{
    bringQueueToFront(false);
}
