/*
 * Runs the download page around two flows. A fetch performs the whole crawl on the interface
 * thread; the crawl leaves its items in the list's pending queue, and crawlEnded then queues a
 * picture task that turns them into rows. A download copies the rows into plain data on the
 * interface thread and gives them to m_run, which reports back from its own thread through
 * runEnded. Both flows do nothing until a status monitor is set, and a download also needs the
 * shop host left by an earlier crawl. Button states and the activity checks hold a second flow
 * back while one is under way.
 */
#include "gleanshot/app/DownloadView.h"

#include "gleanshot/app/ImageTreeCtrl.h"
#include "gleanshot/app/SetBasicDlg.h"
#include "gleanshot/core/FileSystem.h"
#include "gleanshot/core/IStatusMonitor.h"
#include "gleanshot/core/SettingsStore.h"
#include "gleanshot/harvest/ItemProcessor.h"
#include "gleanshot/harvest/Marketplace.h"
#include "gleanshot/harvest/ShopCrawler.h"
#include "gleanshot/tasks/PictureTasks.h"
#include "veneerkit/platform/CodePage.h"
#include "veneerkit/platform/Threading.h"
#include "veneerkit/platform/UiThread.h"
#include "veneerkit/skin/NormButton.h"
#include "veneerkit/skin/WindowsCodes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cstring>

namespace {

using namespace gleanshot::dialog_template;

// Template 131, in dialog units. The list is a member placed by hand; its place is replaced as
// soon as the page is sized.
const Control kControls[] = {
    {CDownloadView::IDC_MODE_CAPTION, Kind::Static, u"下载方式：", {7, 5, 40, 8}},
    {CDownloadView::IDC_WHOLE_SHOP, Kind::AutoRadio, u"下载整店宝贝数据", {50, 4, 80, 10}, kGroup},
    {CDownloadView::IDC_CATEGORY, Kind::AutoRadio, u"下载分类宝贝数据", {135, 4, 80, 10}},
    {CDownloadView::IDC_SINGLE_ITEM, Kind::AutoRadio, u"下载单个宝贝数据", {220, 4, 80, 10}},
    {CDownloadView::IDC_ADDRESS_CAPTION, Kind::Static, u"所有宝贝地址", {7, 20, 48, 8}},
    {CDownloadView::IDC_ADDRESS, Kind::DropDownCombo, nullptr, {58, 18, 250, 80}},
    {CDownloadView::IDC_FETCH_ITEMS, Kind::PushButton, u"获取宝贝", {314, 17, 50, 14}},
    {CDownloadView::IDC_START_DOWNLOAD, Kind::PushButton, u"开始下载", {369, 17, 50, 14}},
    {CDownloadView::IDC_CONTINUE, Kind::PushButton, u"下载继续", {424, 17, 50, 14}},
    {CDownloadView::IDC_SELECT_ALL, Kind::CheckBox, u"全选", {482, 19, 36, 10}},
    {CDownloadView::IDC_BLANK, Kind::Static, u"", {522, 20, 60, 8}},
};
const QRect kTemplateList(7, 33, 580, 250);
const Template kTemplate{CDownloadView::IDD, u"", {594, 290}, kControls};

// The order is fixed by the code that uses it: the list writes the picture address to column 1 and
// the item address to column 2, and rowSnapshot reads columns 0 and 2 by number.
const vk::ListColumn kColumns[] = {
    {u"名称", vk::LVCFMT_IMAGE, 350},
    {u"主图地址", vk::LVCFMT_LEFT, 350},
    {u"宝贝详细信息地址", vk::LVCFMT_LEFT, 300},
};

// The check boxes are the user's choice of what to download; rowSnapshot reads them row by row.
constexpr quint32 kListExtraStyle = vk::LVS_EX_CHECKBOXES | vk::LVS_EX_DOUBLEBUFFER;
constexpr quint32 kInformationIcon = 64;
constexpr int kIdlePollMilliseconds = 10;

// Accepts the main Enter key and the keypad one. The type test has to come first, as the cast is
// valid for key events alone.
bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The history entry's text: the bytes up to the first zero, in the ANSI code page.
QString historyEntry(const char (&entry)[500])
{
    // An entry that fills all 500 bytes without a zero is taken whole and not read beyond its end;
    // one that starts with a zero gives an empty text, which fillAddressHistory skips.
    return vk::platform::ansiToWide(QByteArray(entry, static_cast<int>(strnlen(entry, sizeof entry))));
}

} // namespace

CDownloadView::CDownloadView(SettingsStore &store, QWidget *parent)
    : CGrayDialogEx(IDD, parent), m_store(store),
      m_descriptionHost(QString::fromLatin1(gleanshot::marketplace::kDescriptionHost))
{
    SetWindowStyle(vk::kChildPageStyle);
    buildControls();
}

CDownloadView::~CDownloadView()
{
    // Has to happen in this body: the members still exist here, and calls that workers make
    // through the page's interfaces still reach its overrides.
    waitUntilIdle();
}

// Nothing may still call into the page when its members go: waiting tasks are dropped, and the
// interface thread keeps serving the running ones until they have ended.
void CDownloadView::waitUntilIdle()
{
    // A withdrawn task will not run any more, so those marked auto-delete are deleted here and the
    // others are left alone.
    QList<IMonitor *> waiting;
    m_picturePool.withdrawQueued(waiting);
    for (IMonitor *task : waiting)
        if (task->isAutoDelete())
            delete task;
    while (isBusy()) {
        // Workers block in callOnUiThread until this thread serves them. Waiting without
        // processing events would leave both sides waiting for each other.
        QCoreApplication::processEvents(QEventLoop::AllEvents, kIdlePollMilliseconds);
        // Keeps the loop from using a full processor core when there are no events.
        vk::platform::sleepMilliseconds(1);
    }
}

void CDownloadView::buildControls()
{
    m_controls = build(this, kTemplate);
    m_list = new CImageTreeCtrl(ClientArea());
    place(this, m_list, IDC_ITEM_LIST, kTemplateList);
    // A dialog lets Enter click an auto-default button. With that off, Enter is left to
    // keyPressEvent, which starts a fetch.
    for (QWidget *control : m_controls.all())
        if (auto *pushButton = qobject_cast<QPushButton *>(control))
            pushButton->setAutoDefault(false);
    setCheckedIndex(m_controls.radioGroup(IDC_WHOLE_SHOP), ShopCrawler::WholeShop);
    QComboBox *address = addressBox();
    // Without this, Enter would add the typed text to the choices of the editable box.
    address->setInsertPolicy(QComboBox::NoInsert);
    address->setEditText(QString::fromLatin1(gleanshot::marketplace::kDefaultShopAddress));
    address->installEventFilter(this);
    // In an editable combo box the inner line edit receives the keys, so it needs the filter as
    // well as the box itself.
    if (address->lineEdit())
        address->lineEdit()->installEventFilter(this);
    connect(button(IDC_FETCH_ITEMS), &QPushButton::clicked, this, &CDownloadView::onFetchItems);
    connect(button(IDC_START_DOWNLOAD), &QPushButton::clicked, this, &CDownloadView::onStartDownload);
    connect(button(IDC_CONTINUE), &QPushButton::clicked, this, &CDownloadView::onContinueDownload);
    // The clicked signal comes from the user and not from setChecked, so tickCheckBox can tick the
    // box without running onSelectAll over the rows.
    connect(selectAllBox(), &QCheckBox::clicked, this, &CDownloadView::onSelectAll);
}

bool CDownloadView::OnInitDialog()
{
    CGrayDialogEx::OnInitDialog();
    setUpList();
    // The store is loaded before the snapshot, which supplies both the display mode and the worker
    // count. No thumbnail update is asked for, since the list has no rows yet.
    m_store.load();
    const AppSettings settings = m_store.snapshot();
    applyDisplayMode(settings.displayMode, false);
    applyWorkerCount(settings.threadCount);
    button(IDC_CONTINUE)->setEnabled(false);
    fillAddressHistory();
    return true;
}

void CDownloadView::setUpList()
{
    m_list->SetExtendedStyle(m_list->GetExtendedStyle() | kListExtraStyle);
    m_list->initImageList();
    m_list->InsertColumns(kColumns);
}

// 0 thumbnails (icon view), 1 the table (report view); other values change nothing.
void CDownloadView::applyDisplayMode(int mode, bool updateThumbnails)
{
    if (mode == CImageTreeCtrl::kThumbnailDisplay) {
        m_list->ModifyStyle(vk::LVS_REPORT, 0);
        m_list->setDisplayMode(mode);
        // The mode must be set before this task is queued: the list's loadThumbnails stops at once
        // when the mode is not thumbnails.
        if (updateThumbnails)
            m_picturePool.addTask(new UpdateImageTask(this));
    } else if (mode == CImageTreeCtrl::kListDisplay) {
        m_list->ModifyStyle(0, vk::LVS_REPORT);
        // Also ends a thumbnail load in progress, which checks the mode before each row.
        m_list->setDisplayMode(mode);
    }
}

int CDownloadView::clampedWorkerCount(int threadCount)
{
    return std::clamp(threadCount, kMinWorkers, kMaxWorkers);
}

void CDownloadView::applyWorkerCount(int threadCount)
{
    // Clamping comes before the cast, as a negative count would turn into a huge unsigned one: -3
    // gives 1, 5 stays 5 and 25 gives 10.
    m_downloadPool.setMaxWorkers(static_cast<quint32>(clampedWorkerCount(threadCount)));
}

void CDownloadView::fillAddressHistory()
{
    const AppSettings settings = m_store.snapshot();
    QComboBox *box = addressBox();
    // The first choice added to an empty combo box becomes the current one and overwrites the edit
    // text, so the text is saved beforehand.
    const QString typed = box->currentText();
    for (const auto &entry : settings.addressHistory) {
        const QString address = historyEntry(entry);
        if (!address.isEmpty())
            box->addItem(address);
    }
    box->setEditText(typed); // the choices do not replace the address shown
}

// ---- Owner's settings ----

void CDownloadView::setStatusMonitor(IStatusMonitor *monitor)
{
    m_monitor = monitor;
    m_list->setOwner(monitor);
    // The crawler was built with a reference to the previous monitor. Dropping an idle one makes
    // the next fetch build another with the new monitor; an active one is left to finish.
    if (m_crawler && !m_crawler->isActive())
        m_crawler.reset();
}

void CDownloadView::setCookieSource(const ICookieSource *cookies)
{
    m_cookies = cookies;
    // The cookie source is handed over when the crawler is built, so the same replacement applies
    // here.
    if (m_crawler && !m_crawler->isActive())
        m_crawler.reset();
}

void CDownloadView::setFolderOpener(IFolderOpener *opener)
{
    // Null brings back the built-in opener. m_opener is therefore never null, and runEnded uses it
    // without a check.
    m_opener = opener ? opener : &m_systemOpener;
}

void CDownloadView::setDescriptionHost(const QString &host)
{
    std::lock_guard lock(m_textMutex);
    m_descriptionHost = host;
}

QString CDownloadView::descriptionHost() const
{
    std::lock_guard lock(m_textMutex);
    return m_descriptionHost;
}

// ---- The crawl ----

void CDownloadView::onFetchItems()
{
    // Besides a missing monitor, this stops Enter from starting a second crawl: Enter arrives here
    // even while the button is disabled.
    if (!m_monitor || isCrawlActive() || isLoaderActive() || isRunActive())
        return;
    // Built at the first fetch, when the monitor is known, and then kept for later ones.
    if (!m_crawler)
        m_crawler = std::make_unique<ShopCrawler>(*this, *m_monitor, m_store, m_cookies, [this] { crawlEnded(); });
    const QString address = addressBox()->currentText();
    m_selectAll = selectAllBox()->isChecked() ? 1 : 0;
    button(IDC_FETCH_ITEMS)->setEnabled(false);
    button(IDC_START_DOWNLOAD)->setEnabled(false);
    // Must be cleared before fetchItems, because crawlEnded sets it from inside that call.
    m_loaderQueued = false;
    m_crawler->fetchItems(address, crawlMode());
    // Also covers a crawl that returned without calling crawlEnded. If the loader was queued, the
    // buttons stay disabled here, and enableButton is the way for picture tasks to bring them
    // back.
    rememberShopHost();
    // A crawl abandoned without its loader (the window is closing) leaves the buttons usable.
    if (!m_loaderQueued) {
        button(IDC_FETCH_ITEMS)->setEnabled(true);
        button(IDC_START_DOWNLOAD)->setEnabled(true);
    }
}

// On the interface thread, inside the crawl: the loader turns the items into rows.
void CDownloadView::crawlEnded()
{
    // The host is stored before the loader is queued, so it is in place by the time a picture task
    // can enable the download button.
    rememberShopHost();
    m_loaderQueued = true;
    m_picturePool.addTask(new LoadImageTask(this));
}

void CDownloadView::rememberShopHost()
{
    // Needs an existing crawler, which holds for both callers as they run during or right after a
    // crawl. The host is fetched before locking, so the mutex covers just the assignment.
    const QString host = m_crawler->shopHost();
    std::lock_guard lock(m_textMutex);
    m_shopHost = host;
}

bool CDownloadView::isCrawlActive() const
{
    return m_crawler && m_crawler->isActive();
}

bool CDownloadView::isLoaderActive()
{
    return !m_picturePool.isIdle();
}

bool CDownloadView::isBusy()
{
    return isCrawlActive() || isRunActive() || !m_picturePool.isIdle() || !m_downloadPool.isIdle();
}

QString CDownloadView::shopHost() const
{
    std::lock_guard lock(m_textMutex);
    return m_shopHost;
}

// Only queues the item; its row appears when a picture task calls showPendingItems.
void CDownloadView::addPendingItem(QString pictureAddress, QString itemAddress, QString name)
{
    m_list->addPendingItem(pictureAddress, itemAddress, name);
}

void CDownloadView::clearItems()
{
    m_list->clearItems();
}

// ---- Picture tasks ----

void CDownloadView::showPendingItems()
{
    m_list->showPendingItems();
}

void CDownloadView::loadThumbnails()
{
    m_list->loadThumbnails();
}

void CDownloadView::enableButton(int controlId)
{
    vk::platform::callOnUiThread(this, [this, controlId] {
        if (CNormButton *control = button(controlId))
            control->setEnabled(true);
    });
}

void CDownloadView::tickCheckBox(int controlId)
{
    vk::platform::callOnUiThread(this, [this, controlId] {
        if (auto *box = m_controls.get<QCheckBox>(controlId))
            box->setChecked(true);
        // Ticking the box by code does not run onSelectAll, so the remembered state is updated
        // here and the rows keep their own ticks.
        if (controlId == IDC_SELECT_ALL)
            m_selectAll = 1;
    });
}

// ---- Runs ----

void CDownloadView::onStartDownload()
{
    const QString host = shopHost();
    if (!m_monitor || host.isEmpty() || isRunActive())
        return;
    // The three states are saved because they can differ, for example when a paused run has left
    // the continue button enabled. They are put back if the folder cannot be made.
    const bool fetchWas = button(IDC_FETCH_ITEMS)->isEnabled();
    const bool startWas = button(IDC_START_DOWNLOAD)->isEnabled();
    const bool resumeWas = button(IDC_CONTINUE)->isEnabled();
    setRunButtons(false, false, false);
    const QString runDirectory = m_store.downloadDirectory() + QLatin1Char('/') + host;
    // mkdir makes one level only: for D:/shots and host shop1 it creates D:/shots/shop1, and it
    // fails when D:/shots itself is absent.
    if (!directoryExists(runDirectory) && !QDir().mkdir(runDirectory)) {
        MessageBoxW(QStringLiteral("目录%1不存在或不可写").arg(runDirectory), QString::fromUtf16(kMessageCaption),
                    kInformationIcon, LANGUAGE_DEFAULT);
        setRunButtons(fetchWas, startWas, resumeWas);
        return;
    }
    const QList<DownloadRun::Row> rows = rowSnapshot();
    // Both totals are set before the run starts, since workers read them through the download
    // context. With 12 rows and 9 ticks they are 12 and 9.
    m_totalAlbums = static_cast<int>(rows.size());
    m_selectedAlbums = static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [](const DownloadRun::Row &row) { return row.ticked; }));
    // Flags left by the previous run are cleared before the new one starts; clearing them later
    // could erase a request meant for the new run.
    m_monitor->resetFlags();
    m_run.startDownload(*m_monitor, runDirectory, rows,
                        [this](DownloadRun::Outcome outcome, const QString &folder) { runEnded(outcome, folder); });
    m_monitor->downloadStarted();
}

QList<DownloadRun::Row> CDownloadView::rowSnapshot() const
{
    QList<DownloadRun::Row> rows;
    const int count = m_list->GetItemCount();
    rows.reserve(count);
    // Unticked rows are included with their flag, so an entry's index equals its row in the list.
    // Column 0 still carries the number in front, as in "3.name".
    for (int row = 0; row < count; ++row)
        rows.append({m_list->GetCheck(row), m_list->GetItemText(row, 0), m_list->GetItemText(row, 2)});
    return rows;
}

void CDownloadView::onContinueDownload()
{
    // Works on the tasks kept by the paused run, so neither the rows nor the album totals are
    // taken again, and ticks changed since the pause have no effect.
    if (!m_monitor || isRunActive() || m_run.pausedTaskCount() == 0)
        return;
    setRunButtons(false, false, false);
    m_monitor->resetFlags();
    m_run.startContinue(*m_monitor,
                        [this](DownloadRun::Outcome outcome, const QString &folder) { runEnded(outcome, folder); });
    m_monitor->downloadStarted();
}

// On the run thread, after the status text: "下载继续" after a pause, the other two buttons always,
// then the run folder is shown.
void CDownloadView::runEnded(DownloadRun::Outcome outcome, const QString &runDirectory)
{
    // Outcome and folder are copied into the call, so it does not depend on the references passed
    // in by the run thread.
    vk::platform::callOnUiThread(this, [this, outcome, runDirectory] {
        setRunButtons(true, true, outcome == DownloadRun::Outcome::Paused);
        m_opener->openFolder(runDirectory);
    });
}

void CDownloadView::setRunButtons(bool fetch, bool start, bool resume)
{
    button(IDC_FETCH_ITEMS)->setEnabled(fetch);
    button(IDC_START_DOWNLOAD)->setEnabled(start);
    button(IDC_CONTINUE)->setEnabled(resume);
}

void CDownloadView::processItem(qint32 listPosition, QString itemAddress, QString itemName, QString runDirectory)
{
    // The leading :: selects the free function; without it the name would find this member, which
    // takes fewer arguments. descriptionHost() returns a copy made under the lock, as this runs on
    // a worker.
    if (IStatusMonitor *monitor = m_monitor)
        ::processItem(listPosition, std::move(itemAddress), std::move(itemName), std::move(runDirectory), *this,
                      *monitor, descriptionHost());
}

// ---- Other handlers ----

void CDownloadView::onSelectAll()
{
    // The box has already changed when clicked arrives, so its state is the one to give to the
    // rows.
    m_selectAll = selectAllBox()->isChecked() ? 1 : 0;
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        m_list->SetCheck(row, m_selectAll != 0);
}

void CDownloadView::showBasicSettings()
{
    gleanshot::BasicSettingsTarget target;
    // Passes true, unlike the initialisation, because rows listed in table mode may still show
    // placeholders.
    target.applyDisplayMode = [this](int mode) { applyDisplayMode(mode, true); };
    target.applyWorkerCount = [this](int count) { applyWorkerCount(count); };
    gleanshot::showBasicSettings(m_store, target, this);
}

bool CDownloadView::onCommand(quint32 id)
{
    if (id != kBasicSettingsCommand)
        return false;
    showBasicSettings();
    return true;
}

void CDownloadView::accept() {}
void CDownloadView::reject() {}

void CDownloadView::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event)) {
        onFetchItems();
        return;
    }
    // Swallowed before the base class sees it, since a dialog turns Escape into a reject.
    if (event->key() == Qt::Key_Escape)
        return;
    CGrayDialogEx::keyPressEvent(event);
}

// Enter in the address box is the page's Enter (the box would otherwise keep it).
bool CDownloadView::eventFilter(QObject *watched, QEvent *event)
{
    if (isEnter(event) && (watched == addressBox() || watched == addressBox()->lineEdit())) {
        onFetchItems();
        return true;
    }
    return CGrayDialogEx::eventFilter(watched, event);
}

// ---- Controls, layout, background ----

CNormButton *CDownloadView::button(int id) const
{
    return m_controls.get<CNormButton>(id);
}

QComboBox *CDownloadView::addressBox() const
{
    return m_controls.get<QComboBox>(IDC_ADDRESS);
}

QCheckBox *CDownloadView::selectAllBox() const
{
    return m_controls.get<QCheckBox>(IDC_SELECT_ALL);
}

int CDownloadView::crawlMode() const
{
    return checkedIndex(m_controls.radioGroup(IDC_WHOLE_SHOP));
}

void CDownloadView::resizeEvent(QResizeEvent *event)
{
    CGrayDialogEx::resizeEvent(event);
    const QSize client = ClientArea()->size();
    // The list is a child of the client area, so that area's size counts and not the one in the
    // event.
    OnSize(client.width(), client.height());
}

void CDownloadView::OnSize(int cx, int cy)
{
    // A resize can arrive before the list exists. A client of 800 by 600 gives a list of 780 by
    // 520 at (10, 70), which leaves 10 free at the right and at the bottom.
    if (m_list)
        m_list->setGeometry(kListLeft, kListTop, cx - kListWidthSlack, cy - kListHeightSlack);
}

// The dialog's fill in bands around the list, which paints itself.
void CDownloadView::OnPaint(QPainter *dc)
{
    if (!m_list)
        return;
    const QRect client = ClientArea()->rect();
    const QRect list = m_list->geometry();
    EraseBkgnd(dc, QRect(client.left(), client.top(), client.width(), list.top()));
    EraseBkgnd(dc, QRect(client.left(), list.top(), list.left(), list.height()));
    // QRect's right() and bottom() are the last pixel inside. In an 800 by 600 client the list
    // ends at x 789, so this band starts at 790 and is 799 - 789 = 10 wide; the bottom band is
    // worked out the same way.
    EraseBkgnd(dc, QRect(list.right() + 1, list.top(), client.right() - list.right(), list.height()));
    EraseBkgnd(dc, QRect(client.left(), list.bottom() + 1, client.width(), client.bottom() - list.bottom()));
}
