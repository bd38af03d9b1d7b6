#pragma once
// CHtmlCtrl: the embedded browser as an ordinary child window of a dialog. It runs on a persistent
// profile (a login survives a restart), shows no dialog boxes of its own, refuses "app:"
// navigations, tells its IDocumentProcess receiver when a document has loaded, and keeps a cache
// of its cookie store for the program's HTTP client.
#include <QString>
#include <QUrl>
#include <QWebEngineView>

#include <functional>
#include <memory>

class BrowserCookieCache;
class ICookieSource;
class IDocumentProcess;
class QWebEngineProfile;

class CHtmlCtrl : public QWebEngineView
{
    Q_OBJECT
public:
    explicit CHtmlCtrl(QWidget *parent = nullptr);
    ~CHtmlCtrl() override;

    // Puts the browser where the child of `parent` whose objectName is the number `staticId`
    // was: takes its rectangle, destroys it and shows the browser there under the same id.
    // False, and nothing changes, when there is no such child.
    bool replacePlaceholder(QWidget *parent, int staticId);
    // Creates the browser page on the persistent profile (once; the first navigation does it
    // too). Until then the browser has no page and no cookies.
    void OnInitialUpdate();

    // Told (on the interface thread) each time the top-level document has finished loading.
    void setDocumentProcess(IDocumentProcess *receiver) { m_documentProcess = receiver; }

    // The cookies of the browser's current address, "name=value; name=value".
    QString getCookies() const;
    // The cookie cache, for the crawler's query of any address from any thread. Stays valid
    // for as long as the holder keeps it, also after the browser is gone.
    std::shared_ptr<const ICookieSource> cookieSource() const;

    // The current document's HTML. The engine hands it over later: `receiver` is called on the
    // interface thread, and only while this browser exists.
    void GetSource(const std::function<void(const QString &)> &receiver) const;
    // The browser's current top-level address.
    QString GetLocationURL() const;
    void Navigate(const QString &address);
    void GoBack();
    void GoForward();

    // The persistent profile (null before OnInitialUpdate).
    QWebEngineProfile *profile() const { return m_profile; }

    // Called with the text after "app:" when a navigation to such an address was cancelled.
    // Does nothing here.
    virtual void handleAppAddress(const QString &rest);

protected:
    // Before any navigation (top level or frame): true cancels it. An "app:" address, in any
    // case, is handed to handleAppAddress and cancelled; every other address goes ahead.
    virtual bool OnBeforeNavigate2(const QUrl &url);
    // The top-level document at `address` has finished loading (also an error page; not a
    // navigation that was cancelled or stopped).
    virtual void OnDocumentComplete(const QString &address);

private:
    class SilentPage;
    class WindowCatcher;

    void connectCookieStore();

    IDocumentProcess *m_documentProcess = nullptr;
    std::shared_ptr<BrowserCookieCache> m_cookies;
    QWebEngineProfile *m_profile = nullptr;
    SilentPage *m_page = nullptr;
};
