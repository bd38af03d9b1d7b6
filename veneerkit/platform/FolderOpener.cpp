/*
 * Turns the local path into a file URL for the desktop's handler.
 */
#include "veneerkit/platform/FolderOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace vk::platform {

bool openFolder(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace vk::platform
