#pragma once
// The program's own pages behind the main window's page interfaces: the browser view
// (CHtmlShowView) and the download view (CDownloadView), each held by value.
#include "gleanshot/app/shell/ImageDownloadApp.h"
#include "gleanshot/app/shell/ShellPages.h"

#include <memory>

std::unique_ptr<IBrowserPage> makeProgramBrowserPage();
std::unique_ptr<IDownloadPage> makeProgramDownloadPage();
// Both makers, for CImageDownloadApp.
CImageDownloadApp::Pages programPages();
