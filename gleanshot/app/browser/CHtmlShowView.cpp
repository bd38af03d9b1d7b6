/*
 * Runs a browser page whose address bar follows the embedded browser and whose grab button saves
 * the page's pictures on a separate thread. The constructor places the template controls;
 * OnInitDialog then swaps the placeholder for the browser and opens the first address. m_address
 * is the shared state: OnGo fills it from the edit, processDocument from the browser. A grab runs
 * from OnGrab through the page source, which arrives later, to startGrabThread and runGrab, and
 * ends in grabEnded on the interface thread. The thread reaches the view only through the shared
 * GrabLink, which the destructor cuts.
 */
#include "gleanshot/app/browser/CHtmlShowView.h"

#include "gleanshot/app/browser/GrabStatusRelay.h"
#include "gleanshot/core/SettingsStore.h"
#include "gleanshot/harvest/PageGrab.h"
#include "veneerkit/skin/WindowsCodes.h"
#include "veneerkit/platform/Threading.h"
#include "veneerkit/platform/UiThread.h"
#include "veneerkit/skin/SkinTheme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace {

// Template 129: a child page without caption, 575 x 402 dialog units. The controls' template
// places (dialog units) hold until the page is first laid out.
constexpr int kTemplateWidth = 575;
constexpr int kTemplateHeight = 402;

enum class ControlKind { Placeholder, Edit, Button };

struct TemplateControl
{
    int id;
    ControlKind kind;
    const char *text;
    QRect dialogUnits;
};

const TemplateControl kTemplate129[] = {
    {CHtmlShowView::IDC_BROWSER, ControlKind::Placeholder, "", QRect(0, 16, 575, 386)},
    {CHtmlShowView::IDC_ADDRESS, ControlKind::Edit, "", QRect(30, 1, 400, 13)},
    {CHtmlShowView::IDC_BACK, ControlKind::Button, "<-", QRect(0, 1, 14, 13)},
    {CHtmlShowView::IDC_FORWARD, ControlKind::Button, "->", QRect(15, 1, 14, 13)},
    {CHtmlShowView::IDC_GO, ControlKind::Button, "->转到", QRect(432, 1, 42, 13)},
    {CHtmlShowView::IDC_GRAB, ControlKind::Button, "下载当前网页图片", QRect(476, 1, 98, 13)},
};

// A grab needs at least "http://" in the address box.
constexpr qsizetype kShortestGrabAddress = 7;

// Counts threads, while m_activeGrabs counts the grabs of one view. A grab still waiting for its
// page source is active but adds 0 here; after grabEnded its thread still counts as 1 until it has
// freed its job.
std::atomic<int> g_runningGrabThreads{0};

} // namespace

// The only way from a grab thread to its view. Read and cut on the interface thread only.
struct CHtmlShowView::GrabLink : QObject
{
    CHtmlShowView *view = nullptr;
};

// What one grab thread works on: copies taken when the button was pressed.
struct CHtmlShowView::GrabJob
{
    QString address;
    QString source;
    QString downloadDirectory;
    std::shared_ptr<GrabLink> link;
};

// Shows the grab folder through the view's opener, on the interface thread, while the view exists.
class CHtmlShowView::RelayedFolderOpener final : public IFolderOpener
{
public:
    explicit RelayedFolderOpener(std::shared_ptr<GrabLink> link) : m_link(std::move(link)) {}
    void openFolder(const QString &path) override
    {
        GrabLink *link = m_link.get();
        // `path` is captured by reference, so this relies on the call returning only after the
        // lambda has run.
        vk::platform::callOnUiThread(link, [link, &path] {
            if (link->view)
                link->view->m_folderOpener->openFolder(path);
        });
    }

private:
    std::shared_ptr<GrabLink> m_link;
};

// The last reference to the link may be dropped on a grab thread. The deleter therefore uses
// deleteLater, which leaves the destruction to the event loop of the link's own thread.
CHtmlShowView::CHtmlShowView(QWidget *parent, const QString &firstAddress)
    : CGrayDialogEx(kTemplateId, parent), m_address(firstAddress),
      m_link(new GrabLink, [](GrabLink *link) { link->deleteLater(); })
{
    m_link->view = this;
    SetWindowStyle(vk::kChildPageStyle);
    createControls();
    resize(MapDialogRect(QRect(0, 0, kTemplateWidth, kTemplateHeight)).size());
}

// Must run on the interface thread: relayed calls test `view` there, so the pointer needs no lock.
// This body runs before the members are destroyed, so no relayed call meets a half-destroyed view.
CHtmlShowView::~CHtmlShowView()
{
    // A grab still running from here on reports nowhere and leaves the view alone.
    m_link->view = nullptr;
}

void CHtmlShowView::createControls()
{
    QWidget *client = ClientArea();
    for (const TemplateControl &control : kTemplate129) {
        QWidget *widget = nullptr;
        switch (control.kind) {
        case ControlKind::Placeholder:
            widget = new QLabel(client);
            break;
        case ControlKind::Edit:
            widget = &m_addressEdit;
            break;
        case ControlKind::Button: {
            // An id not listed here falls through to the grab button, so a new button in the
            // template needs its own branch.
            CNormButton *button = control.id == IDC_BACK      ? &m_backButton
                                : control.id == IDC_FORWARD ? &m_forwardButton
                                : control.id == IDC_GO      ? &m_goButton
                                                            : &m_grabButton;
            button->setText(QString::fromUtf8(control.text));
            // A focused QPushButton with auto-default on takes Enter as its own click, which would
            // bypass Enter's meaning of "go" on this page.
            button->setAutoDefault(false);
            widget = button;
            break;
        }
        }
        widget->setParent(client);
        // replacePlaceholder finds its target by this name, so the label must be called "1000"
        // before OnInitDialog runs.
        widget->setObjectName(QString::number(control.id));
        widget->setGeometry(MapDialogRect(control.dialogUnits));
    }
    connect(&m_goButton, &QPushButton::clicked, this, &CHtmlShowView::OnGo);
    connect(&m_backButton, &QPushButton::clicked, this, &CHtmlShowView::OnBack);
    connect(&m_forwardButton, &QPushButton::clicked, this, &CHtmlShowView::OnForward);
    connect(&m_grabButton, &QPushButton::clicked, this, &CHtmlShowView::OnGrab);
}

// The order matters: m_browserPlaced must be set before layoutControls, which otherwise returns at
// once, and the receiver must be registered before Navigate so that the first document is reported
// too.
bool CHtmlShowView::OnInitDialog()
{
    CGrayDialogEx::OnInitDialog();
    m_browserPlaced = m_browser.replacePlaceholder(ClientArea(), IDC_BROWSER);
    m_browser.setDocumentProcess(this);
    m_browser.OnInitialUpdate();
    layoutControls(ClientArea()->width(), ClientArea()->height());
    m_browser.Navigate(m_address);
    return true;
}

void CHtmlShowView::DoDataExchange(bool saveAndValidate)
{
    if (saveAndValidate)
        m_address = m_addressEdit.text();
    else
        m_addressEdit.setText(m_address);
}

QString CHtmlShowView::getCookies() const
{
    return m_browser.getCookies();
}

std::shared_ptr<const ICookieSource> CHtmlShowView::cookieSource() const
{
    return m_browser.cookieSource();
}

// Ignores the address passed in and asks the browser for its top-level location. Text typed but
// not yet opened is overwritten by the exchange.
void CHtmlShowView::processDocument(const QString &)
{
    m_address = m_browser.GetLocationURL();
    UpdateData(false);
}

int CHtmlShowView::runningGrabThreads()
{
    return g_runningGrabThreads.load();
}

// ---- Layout and painting ----

void CHtmlShowView::resizeEvent(QResizeEvent *event)
{
    CGrayDialogEx::resizeEvent(event);
    layoutControls(ClientArea()->width(), ClientArea()->height());
}

// Works in pixels and anchors the right-hand controls to the right edge. With cx = 800 the edit
// spans 50 to 578, the go button 578 to 648 and the grab button 649 to 799. Before the browser is
// placed, the template positions stand.
void CHtmlShowView::layoutControls(int cx, int cy)
{
    if (!m_browserPlaced)
        return;
    m_backButton.setGeometry(1, 1, 24, 24);
    m_forwardButton.setGeometry(25, 1, 24, 24);
    m_addressEdit.setGeometry(50, 1, cx - 272, 24);
    m_goButton.setGeometry(cx - 222, 1, 70, 24);
    m_grabButton.setGeometry(cx - 151, 1, 150, 24);
    m_browser.setGeometry(1, 26, cx - 2, cy - 26);
}

void CHtmlShowView::OnPaint(QPainter *dc)
{
    // Only the address-bar row; the browser paints everything below it.
    EraseBkgnd(dc, 0, 0, ClientArea()->width(), kAddressBarHeight);
}

// ---- Keys and buttons ----

void CHtmlShowView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnOK();
        break;
    case Qt::Key_Escape:
        OnCancel();
        break;
    default:
        CGrayDialogEx::keyPressEvent(event);
    }
}

void CHtmlShowView::OnOK()
{
    OnGo();
}

void CHtmlShowView::OnCancel() {}

void CHtmlShowView::OnGo()
{
    UpdateData(true);
    m_browser.Navigate(m_address);
}

void CHtmlShowView::OnBack()
{
    m_browser.GoBack();
}

void CHtmlShowView::OnForward()
{
    m_browser.GoForward();
}

// ---- The page grab ----

void CHtmlShowView::OnGrab()
{
    // m_address is the last exchanged address, not unsent text in the edit. Only its length is
    // tested, not its scheme.
    if (!m_grabButton.isEnabled() || m_address.size() < kShortestGrabAddress)
        return;
    m_grabButton.setEnabled(false);
    // Counted at the press, before the source arrives, so isGrabActive also covers the wait for
    // the engine.
    ++m_activeGrabs;
    const QString address = m_address;
    const QString directory = SettingsStore::instance().downloadDirectory();
    // The engine hands the source over later; the thread starts once it is here.
    m_browser.GetSource([this, address, directory](const QString &source) {
        startGrabThread(address, source, directory);
    });
}

void CHtmlShowView::startGrabThread(const QString &address, const QString &source,
                                    const QString &directory)
{
    auto *job = new GrabJob{address, source, directory, m_link};
    // The thread starts suspended, so the counter is raised before runGrab can lower it. From the
    // resume on, runGrab owns the job; if creation fails, the job is deleted here and the button
    // is released.
    vk::platform::ThreadHandle thread = vk::platform::createGatedThread(&CHtmlShowView::runGrab, job);
    if (thread == nullptr) {
        delete job;
        grabEnded();
        return;
    }
    ++g_runningGrabThreads;
    vk::platform::resumeThread(thread);
    vk::platform::closeThreadHandle(thread);
}

void CHtmlShowView::runGrab(void *argument)
{
    std::unique_ptr<GrabJob> job(static_cast<GrabJob *>(argument));
    {
        GrabLink *link = job->link.get();
        // The monitor is looked up afresh for each report, so a later setStatusMonitor takes
        // effect during a running grab.
        GrabStatusRelay monitor(job->link, [link]() -> IStatusMonitor * {
            return link->view ? link->view->m_statusMonitor : nullptr;
        });
        RelayedFolderOpener opener(job->link);
        grabCurrentPage(job->address, job->source, job->downloadDirectory, monitor, opener);
        // Comes after grabCurrentPage has returned, so the view counts as busy until the grab has
        // finished reporting.
        vk::platform::callOnUiThread(link, [link] {
            if (link->view)
                link->view->grabEnded();
        });
    }
    // Frees the job before the count drops, so a count of 0 means that no grab thread still holds
    // a link.
    job.reset();
    --g_runningGrabThreads;
}

void CHtmlShowView::grabEnded()
{
    --m_activeGrabs;
    m_grabButton.setEnabled(true);
}
