#include "gleanshot/app/shell/ProgramPages.h"

CImageDownloadApp::Pages programPages()
{
    return {makeProgramBrowserPage, makeProgramDownloadPage};
}
