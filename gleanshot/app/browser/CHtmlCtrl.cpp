#include "gleanshot/app/browser/CHtmlCtrl.h"

#include "gleanshot/app/browser/BrowserCookieCache.h"
#include "gleanshot/app/browser/BrowserEngine.h"
#include "gleanshot/app/browser/StoredCookies.h"
#include "gleanshot/http/IDocumentProcess.h"

#include <QNetworkCookie>
#include <QPointer>
#include <QWebEngineCertificateError>
#include <QWebEngineCookieStore>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>

namespace {

const QString kAppPrefix = QStringLiteral("app:");

// Schemes the engine shows itself; any other address would start an outside program.
bool shownByTheEngine(const QUrl &url)
{
    static const QStringList schemes = {"http", "https", "file", "data", "about", "blob", "ftp",
                                        "javascript", "chrome-error"};
    return schemes.contains(url.scheme());
}

BrowserCookie cachedForm(const QNetworkCookie &cookie)
{
    BrowserCookie cached;
    cached.name = QString::fromUtf8(cookie.name());
    cached.value = QString::fromUtf8(cookie.value());
    cached.domain = cookie.domain();
    cached.path = cookie.path();
    cached.secure = cookie.isSecure();
    cached.httpOnly = cookie.isHttpOnly();
    if (!cookie.isSessionCookie())
        cached.expires = cookie.expirationDate();
    return cached;
}

// The profile on disk: cookies, history and cache in the browser's profile folder.
QWebEngineProfile *makePersistentProfile()
{
    const QString folder = browserProfileDirectory();
    auto *profile = new QWebEngineProfile(QStringLiteral("gleanshot"));
    profile->setPersistentStoragePath(folder);
    profile->setCachePath(folder + QStringLiteral("/cache"));
    profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    return profile;
}

} // namespace

// The page of the browser: no dialog boxes (scripts' alerts, confirms and prompts, certificate,
// permission, file and full-screen questions are all answered "no" without asking), pages that
// want a new window open in this one, and navigations go through the control's rule.
class CHtmlCtrl::SilentPage final : public QWebEnginePage
{
public:
    SilentPage(QWebEngineProfile *profile, CHtmlCtrl *owner) : QWebEnginePage(profile, owner), m_owner(owner)
    {
        connect(this, &QWebEnginePage::certificateError, this,
                [](QWebEngineCertificateError error) { error.rejectCertificate(); });
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl &origin, Feature feature) {
                    setFeaturePermission(origin, feature, PermissionDeniedByUser);
                });
        connect(this, &QWebEnginePage::fullScreenRequested, this,
                [](QWebEngineFullScreenRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
                [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
                [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
        // Unknown schemes reach acceptNavigationRequest also without a click of the user.
        settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
    }

protected:
    // Every address, also of a scheme the engine does not know, comes here first: "app:" ones
    // are refused by the control's rule, and no page may start an outside program.
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        return !m_owner->OnBeforeNavigate2(url) && shownByTheEngine(url);
    }
    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override
    {
        return false;
    }
    QStringList chooseFiles(FileSelectionMode, const QStringList &, const QStringList &) override
    {
        return {};
    }
    QWebEnginePage *createWindow(WebWindowType) override;

private:
    CHtmlCtrl *m_owner;
};

// What a page that asks for a new window gets: a page that never shows anything but hands the
// address it is sent to over to the browser's own page, then goes.
class CHtmlCtrl::WindowCatcher final : public QWebEnginePage
{
public:
    explicit WindowCatcher(SilentPage *target) : QWebEnginePage(target->profile(), target), m_target(target) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame && !m_handedOver) {
            m_handedOver = true;
            QPointer<SilentPage> target(m_target);
            deleteLater();
            if (target)
                target->load(url);
        }
        return false;
    }

private:
    SilentPage *m_target;
    bool m_handedOver = false;
};

QWebEnginePage *CHtmlCtrl::SilentPage::createWindow(WebWindowType)
{
    return new WindowCatcher(this);
}

CHtmlCtrl::CHtmlCtrl(QWidget *parent)
    : QWebEngineView(parent), m_cookies(std::make_shared<BrowserCookieCache>())
{
}

CHtmlCtrl::~CHtmlCtrl()
{
    // The page goes before the profile it runs on; the cache stays for whoever still holds it.
    if (m_profile)
        m_profile->cookieStore()->disconnect(this);
    delete m_page;
    m_page = nullptr;
    delete m_profile;
}

bool CHtmlCtrl::replacePlaceholder(QWidget *parent, int staticId)
{
    QWidget *placeholder =
        parent->findChild<QWidget *>(QString::number(staticId), Qt::FindDirectChildrenOnly);
    if (placeholder == nullptr || placeholder == this)
        return false;
    const QRect rectangle = placeholder->geometry();
    delete placeholder;
    setParent(parent);
    setObjectName(QString::number(staticId));
    setGeometry(rectangle);
    show();
    return true;
}

void CHtmlCtrl::OnInitialUpdate()
{
    if (m_page)
        return;
    // The cookies of earlier runs, read before the engine opens (and locks) its database; from
    // then on the store reports every change.
    for (const BrowserCookie &cookie : readStoredCookies(storedCookieDatabase(browserProfileDirectory())))
        m_cookies->cookieAdded(cookie);
    m_profile = makePersistentProfile();
    connectCookieStore();
    m_page = new SilentPage(m_profile, this);
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus
            && info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
            return;
        OnDocumentComplete(GetLocationURL());
    });
    setPage(m_page);
}

void CHtmlCtrl::connectCookieStore()
{
    QWebEngineCookieStore *store = m_profile->cookieStore();
    const std::shared_ptr<BrowserCookieCache> cache = m_cookies;
    connect(store, &QWebEngineCookieStore::cookieAdded, this,
            [cache](const QNetworkCookie &cookie) { cache->cookieAdded(cachedForm(cookie)); });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this,
            [cache](const QNetworkCookie &cookie) { cache->cookieRemoved(cachedForm(cookie)); });
}

QString CHtmlCtrl::getCookies() const
{
    return m_cookies->cookiesFor(GetLocationURL());
}

std::shared_ptr<const ICookieSource> CHtmlCtrl::cookieSource() const
{
    return m_cookies;
}

void CHtmlCtrl::GetSource(const std::function<void(const QString &)> &receiver) const
{
    if (!m_page) {
        receiver(QString());
        return;
    }
    QPointer<const CHtmlCtrl> alive(this);
    m_page->toHtml([alive, receiver](const QString &html) {
        if (alive)
            receiver(html);
    });
}

QString CHtmlCtrl::GetLocationURL() const
{
    return m_page ? m_page->url().toString() : QString();
}

void CHtmlCtrl::Navigate(const QString &address)
{
    OnInitialUpdate();
    m_page->load(QUrl::fromUserInput(address));
}

void CHtmlCtrl::GoBack()
{
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Back);
}

void CHtmlCtrl::GoForward()
{
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Forward);
}

void CHtmlCtrl::handleAppAddress(const QString &) {}

bool CHtmlCtrl::OnBeforeNavigate2(const QUrl &url)
{
    const QString target = url.toString();
    if (!target.startsWith(kAppPrefix, Qt::CaseInsensitive))
        return false;
    handleAppAddress(target.mid(kAppPrefix.size()));
    return true;
}

void CHtmlCtrl::OnDocumentComplete(const QString &address)
{
    if (m_documentProcess)
        m_documentProcess->processDocument(address);
}
