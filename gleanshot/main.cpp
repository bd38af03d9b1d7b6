// Program entry: the browser engine is prepared before the application object exists, then
// start-up runs the main window until it closes.
#include "gleanshot/app/browser/BrowserEngine.h"
#include "gleanshot/app/shell/ImageDownloadApp.h"
#include "gleanshot/app/shell/ProgramPages.h"

int main(int argc, char *argv[])
{
    prepareBrowserEngine();
    CImageDownloadApp program(programPages());
    return program.run(argc, argv);
}
