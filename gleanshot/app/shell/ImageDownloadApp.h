#pragma once
// CImageDownloadApp: start-up. Makes the application object, prepares the process and runs the
// main window until it closes; the program ends then.
#include <functional>
#include <memory>

class IBrowserPage;
class IDownloadPage;

class CImageDownloadApp
{
public:
    // The pages the main window gets; the program's own unless a caller gives others.
    struct Pages
    {
        std::function<std::unique_ptr<IBrowserPage>()> makeBrowserPage;
        std::function<std::unique_ptr<IDownloadPage>()> makeDownloadPage;
    };

    // The application object: its names (which the browser profile's folder depends on) are
    // fixed before it is made. Then InitInstance. Returns the process's exit code.
    int run(int argc, char **argv);
    // The start-up routine, with the application object in place: the skin, the settings folder,
    // the main window run modally, the settings store dropped without saving. Returns false, so
    // that the program ends after it.
    bool InitInstance();
    // The names fixed before the application object is made (the registry key's stand-in).
    static void setApplicationNames();

    explicit CImageDownloadApp(Pages pages) : m_pages(std::move(pages)) {}

private:
    Pages m_pages;
};
