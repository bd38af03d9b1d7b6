#pragma once
// How harvesting shows a finished folder to the user. The program passes SystemFolderOpener;
// tests pass a recorder, so nothing opens on the desktop.
#include "veneerkit/platform/FolderOpener.h"

#include <QString>

class IFolderOpener
{
public:
    virtual ~IFolderOpener() = default;
    virtual void openFolder(const QString &path) = 0;
};

// Opens the folder in the desktop's file browser.
class SystemFolderOpener final : public IFolderOpener
{
public:
    void openFolder(const QString &path) override { vk::platform::openFolder(path); }
};
