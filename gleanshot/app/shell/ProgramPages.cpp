/*
 * Supplies the browser's first address and the two makers that build the main window's pages.
 */
#include "gleanshot/app/shell/ProgramPages.h"

#include "gleanshot/harvest/Marketplace.h"

QString homePage()
{
    return QString::fromLatin1(gleanshot::marketplace::kHomePage);
}

CImageDownloadApp::Pages programPages()
{
    // The lambda fills in the default first address, which a plain function pointer would not
    // carry.
    return {[] { return makeProgramBrowserPage(); }, makeProgramDownloadPage};
}
