#include "gleanshot/app/shell/ImageDownloadApp.h"

#include "gleanshot/app/shell/ImageDownloadDlg.h"
#include "gleanshot/core/FileSystem.h"
#include "gleanshot/core/ProgramFolders.h"
#include "gleanshot/core/SettingsStore.h"
#include "veneerkit/skin/SkinInit.h"

#include <QApplication>

void CImageDownloadApp::setApplicationNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("gleanshot"));
    // The organisation name takes the place of the application's registry key; nothing is
    // stored under it (the settings live in init.cfg).
    QCoreApplication::setOrganizationName(QStringLiteral("Vantorell"));
}

int CImageDownloadApp::run(int argc, char **argv)
{
    setApplicationNames();
    QApplication app(argc, argv);
    InitInstance();
    return 0;
}

bool CImageDownloadApp::InitInstance()
{
    // The common controls and control hosting need no initialisation with Qt, and POSIX sockets
    // no start-up, so nothing can fail before the window.
    CVeneerkitApp::Instance().InitInstance();
    makeDirectoryTree(settingsDirectory());
    {
        CImageDownloadDlg window(m_pages.makeBrowserPage(), m_pages.makeDownloadPage());
        window.DoModal();
    }
    // The window (and every page that might still read the settings) is gone before the store.
    SettingsStore::destroyInstance();
    return false;
}
