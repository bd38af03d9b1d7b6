#pragma once
// What the main window needs of its browser page and its download page, and nothing more. The
// window owns each page through one of these; the program's pages are CHtmlShowView and
// CDownloadView (ProgramPages.h), tests hand in pages of their own.
//
// Every operation is for the interface thread.
#include <memory>

class CColorDialogEx;
class ICookieSource;
class IStatusMonitor;
class ThreadPool;

class IBrowserPage
{
public:
    virtual ~IBrowserPage() = default;

    // The page's window; the main window makes it a child of its tab control.
    virtual CColorDialogEx *page() = 0;
    virtual void setStatusMonitor(IStatusMonitor *monitor) = 0;
    // The browser's cookies, for the download page's crawl and items (any thread may read it).
    virtual std::shared_ptr<const ICookieSource> cookieSource() const = 0;
    // True while a current-page grab may still call onto the page.
    virtual bool isGrabActive() const = 0;
};

class IDownloadPage
{
public:
    virtual ~IDownloadPage() = default;

    virtual CColorDialogEx *page() = 0;
    // The status monitor of the page and of its item list.
    virtual void setStatusMonitor(IStatusMonitor *monitor) = 0;
    virtual void setCookieSource(std::shared_ptr<const ICookieSource> cookies) = 0;

    // "下载继续": hands the tasks a pause took back to the download pool; nothing without them.
    virtual void onContinueDownload() = 0;
    // The menu's "基本设置": the page's basic-settings dialog, applied to its list and pool.
    virtual void showBasicSettings() = 0;

    // What the close waits for.
    virtual bool isCrawlActive() const = 0;
    virtual bool isLoaderActive() const = 0;
    virtual bool isRunActive() const = 0;
    virtual ThreadPool &downloadPool() = 0;
    virtual ThreadPool &picturePool() = 0;
};
