#include "veneerkit/platform/FolderOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace veneer::platform {

bool openFolder(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace veneer::platform
