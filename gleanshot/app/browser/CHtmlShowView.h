#pragma once
// CHtmlShowView: the browser page of the main window (dialog template 129). An address bar with
// back, forward, go and "下载当前网页图片" above the embedded browser; the address edit follows the
// page shown; the grab button saves every picture of that page on a thread of its own.
//
// The main window hands it its status monitor (setStatusMonitor) before showing it, gives the
// download view cookieSource() (or calls getCookies()), and before destroying the page waits,
// polling on a timer, until isGrabActive() is false.
#include "gleanshot/app/browser/CHtmlCtrl.h"
#include "gleanshot/harvest/IFolderOpener.h"
#include "gleanshot/harvest/Marketplace.h"
#include "gleanshot/http/IDocumentProcess.h"
#include "veneerkit/skin/EditEx.h"
#include "veneerkit/skin/GrayDialogEx.h"
#include "veneerkit/skin/NormButton.h"

#include <QString>

#include <atomic>
#include <memory>

class ICookieSource;
class IStatusMonitor;

class CHtmlShowView : public CGrayDialogEx, public IDocumentProcess
{
    Q_OBJECT
public:
    static constexpr quint32 kTemplateId = 129;
    // Control ids; each control's objectName is its id in decimal.
    enum ControlId : int {
        IDC_BROWSER = 1000,
        IDC_ADDRESS = 1001,
        IDC_BACK = 1002,
        IDC_FORWARD = 1003,
        IDC_GO = 1004,
        IDC_GRAB = 1005,
    };
    // The height of the address-bar row, the only part of the page whose background is painted.
    static constexpr int kAddressBarHeight = 30;

    // `firstAddress`: the address shown and opened first.
    explicit CHtmlShowView(QWidget *parent = nullptr,
                           const QString &firstAddress = QString::fromLatin1(gleanshot::marketplace::kHomePage));
    ~CHtmlShowView() override;

    // The main window's monitor; grabs report through it ("正在下载图片:...", "下载完毕").
    void setStatusMonitor(IStatusMonitor *monitor) { m_statusMonitor = monitor; }
    // Where a finished grab's folder is shown; the desktop's file browser unless set.
    void setFolderOpener(IFolderOpener *opener) { m_folderOpener = opener ? opener : &m_systemOpener; }

    // The cookies of the browser's current address, "name=value; name=value".
    QString getCookies() const;
    // The browser's cookie cache, for the crawler's query of any address from any thread.
    std::shared_ptr<const ICookieSource> cookieSource() const;

    // A document has loaded: the address edit now shows the browser's top-level location.
    void processDocument(const QString &address) override;

    // True from a press of the grab button until its grab thread has made its last call onto
    // this view. Interface thread only.
    bool isGrabActive() const { return m_activeGrabs > 0; }
    // Grab threads of the whole process that have not ended yet (any thread).
    static int runningGrabThreads();

    CHtmlCtrl &browser() { return m_browser; }
    // The address member (what the edit showed at the last exchange).
    QString address() const { return m_address; }

    // Enter: go to the typed address. Escape: nothing, the page stays.
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(bool saveAndValidate) override;
    void OnPaint(QPainter *dc) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    virtual void OnOK();
    virtual void OnCancel();
    void OnGo();
    void OnBack();
    void OnForward();
    void OnGrab();

private:
    struct GrabLink;
    struct GrabJob;
    class RelayedFolderOpener;
    static void runGrab(void *job);

    void createControls();
    void layoutControls(int cx, int cy);
    void startGrabThread(const QString &address, const QString &source, const QString &directory);
    void grabEnded();

    CHtmlCtrl m_browser;
    CEditEx m_addressEdit;
    QString m_address;
    IStatusMonitor *m_statusMonitor = nullptr;
    CNormButton m_goButton;
    CNormButton m_backButton;
    CNormButton m_forwardButton;
    CNormButton m_grabButton;

    SystemFolderOpener m_systemOpener;
    IFolderOpener *m_folderOpener = &m_systemOpener;
    bool m_browserPlaced = false;
    int m_activeGrabs = 0;
    // What grab threads reach the view through; cut when the view goes.
    std::shared_ptr<GrabLink> m_link;
};
