#pragma once
// Shows a folder in the desktop's file browser, as the shell's "Open" verb does on a folder.
#include "veneerkit/platform/VeneerkitExport.h"

#include <QString>

namespace vk::platform {

// Asks the desktop to open the local folder at `path`; returns whether the request was accepted.
// Nothing waits for the file browser to appear.
VENEERKIT_API bool openFolder(const QString &path);

} // namespace vk::platform
