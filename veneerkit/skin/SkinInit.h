#pragma once

// CVeneerkitApp: the library's application object. When the application starts (the library is
// loaded before, so this runs as the QApplication is made), InitInstance installs the drop-down
// skin: every drop-down menu the application then shows gets the skinned frame and background,
// except the system menu (g_bSysMenu set while it opens, or a menu marked as the system menu).
#include "veneerkit/platform/VeneerkitExport.h"

#include <QObject>

class QMenu;
class DropDownSkinStyle;

class VENEERKIT_API CVeneerkitApp : public QObject
{
    Q_OBJECT
public:
    static CVeneerkitApp &Instance();

    // Installs the skin for the application's thread; once is enough, later calls do nothing.
    // Returns false when there is no widget application.
    bool InitInstance();
    bool IsInstalled() const { return m_installed; }

    // Whether a menu carries the drop-down skin.
    static bool IsSkinned(const QMenu *menu);
    // Marks a menu as the system menu: it is never skinned.
    static void MarkSystemMenu(QMenu *menu);

    DropDownSkinStyle *Style() const { return m_style; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CVeneerkitApp();
    void skinMenu(QMenu *menu);

    bool m_installed = false;
    DropDownSkinStyle *m_style = nullptr;
};
