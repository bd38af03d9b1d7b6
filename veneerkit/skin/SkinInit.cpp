/*
 * Installs itself as an event filter on the application at start-up and gives each menu the shared
 * style when its first Polish or Show event arrives. The outcome is stored as a property on the
 * menu, which IsSkinned reads and which stops a second decision.
 */
#include "veneerkit/skin/SkinInit.h"

#include "veneerkit/skin/ColorDialogEx.h"
#include "veneerkit/skin/DropDownSkin.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>

namespace {
const char *const kSkinnedProperty = "vkSkinned";
const char *const kSystemMenuProperty = "vkSystemMenu";

void installSkinAtStartup()
{
    CVeneerkitApp::Instance().InitInstance();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installSkinAtStartup)

CVeneerkitApp::CVeneerkitApp() = default;

CVeneerkitApp &CVeneerkitApp::Instance()
{
    static CVeneerkitApp *instance = new CVeneerkitApp;   // lives as long as the process
    return *instance;
}

bool CVeneerkitApp::InitInstance()
{
    if (m_installed)
        return true;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return false;
    m_style = new DropDownSkinStyle;
    m_style->setParent(app);
    app->installEventFilter(this);
    // The style is the application's child and dies with it, so the pointer is dropped and
    // InitInstance can install again for a later application.
    connect(app, &QObject::destroyed, this, [this] {
        m_installed = false;
        m_style = nullptr;
    });
    m_installed = true;
    return true;
}

bool CVeneerkitApp::IsSkinned(const QMenu *menu)
{
    return menu->property(kSkinnedProperty).toBool();
}

void CVeneerkitApp::MarkSystemMenu(QMenu *menu)
{
    menu->setProperty(kSystemMenuProperty, true);
}

bool CVeneerkitApp::eventFilter(QObject *watched, QEvent *event)
{
    // A menu is polished before it is first measured and shown: that is where it gets the skin.
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show) {
        if (auto *menu = qobject_cast<QMenu *>(watched))
            skinMenu(menu);
    }
    return QObject::eventFilter(watched, event);
}

void CVeneerkitApp::skinMenu(QMenu *menu)
{
    // A stored false is valid too, so the first decision is final: MarkSystemMenu has to be
    // called, or g_bSysMenu set, before the menu's first Polish or Show.
    if (!m_style || menu->property(kSkinnedProperty).isValid())
        return;
    const bool skin = g_bSysMenu == 0 && !menu->property(kSystemMenuProperty).toBool();
    menu->setProperty(kSkinnedProperty, skin);
    if (skin)
        menu->setStyle(m_style);
}
