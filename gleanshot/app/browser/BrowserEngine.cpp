/*
 * Sets process-wide engine options and derives the profile folder's path.
 */
#include "gleanshot/app/browser/BrowserEngine.h"

#include "gleanshot/core/ProgramFolders.h"

#include <QCoreApplication>

#include <unistd.h>

void prepareBrowserEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A value already in the environment, even an empty one, is kept.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

QString browserProfileDirectory()
{
    return settingsDirectory() + QStringLiteral("-browser");
}
