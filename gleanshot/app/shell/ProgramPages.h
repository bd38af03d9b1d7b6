#pragma once
// The program's own pages behind the main window's page interfaces: the browser view
// (CHtmlShowView) and the download view (CDownloadView), each held by value.
#include "gleanshot/app/shell/ImageDownloadApp.h"
#include "gleanshot/app/shell/ShellPages.h"

#include <QString>

#include <memory>

// The marketplace's home page, the browser's first address.
QString homePage();

// `firstAddress`: the page the browser opens first (the marketplace's home page by default).
std::unique_ptr<IBrowserPage> makeProgramBrowserPage(const QString &firstAddress = homePage());
std::unique_ptr<IDownloadPage> makeProgramDownloadPage();
// Both makers, for CImageDownloadApp.
CImageDownloadApp::Pages programPages();
