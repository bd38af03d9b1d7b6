#pragma once
// Pages for the main window that work as the program's do where the window can see it: a browser
// page whose grab runs on a thread of its own and reports through the status monitor, and a
// download page with the program's two pools whose run thread makes tasks, polls the pool and
// ends with a pause (taking the waiting tasks back), a cancel or a finish.
#include "gleanshot/app/shell/ShellPages.h"
#include "gleanshot/core/IStatusMonitor.h"
#include "gleanshot/harvest/ICookieSource.h"
#include "gleanshot/tasks/RootMonitor.h"
#include "gleanshot/tasks/ThreadPool.h"
#include "veneerkit/skin/GrayDialogEx.h"

#include <QList>

#include <atomic>
#include <thread>

class FakePage : public CGrayDialogEx
{
public:
    explicit FakePage(quint32 templateId) : CGrayDialogEx(templateId) { SetWindowStyle(vk::kChildPageStyle); }
};

class NoCookies final : public ICookieSource
{
public:
    QString cookiesFor(const QString &) const override { return {}; }
};

class FakeBrowserPage final : public IBrowserPage
{
public:
    ~FakeBrowserPage() override;
    CColorDialogEx *page() override { return &m_page; }
    void setStatusMonitor(IStatusMonitor *monitor) override { m_monitor = monitor; }
    std::shared_ptr<const ICookieSource> cookieSource() const override { return m_cookies; }
    bool isGrabActive() const override { return m_grabActive.load(); }

    // A grab that sets the status text `reports` times, `stepMs` apart, then ends.
    void startGrab(int reports, int stepMs);
    IStatusMonitor *monitor() const { return m_monitor; }

private:
    FakePage m_page{129};
    IStatusMonitor *m_monitor = nullptr;
    std::shared_ptr<const ICookieSource> m_cookies = std::make_shared<NoCookies>();
    std::atomic<bool> m_grabActive{false};
    std::thread m_grab;
};

// One item of a fake run: `steps` progress reports `stepMs` apart; stops at a cancel.
class SlowItemTask final : public RootMonitor
{
public:
    SlowItemTask(IStatusMonitor *monitor, int itemIndex, int steps, int stepMs);
    void run() override;
    bool isAutoDelete() override { return true; }
    IInfo *describe() override { return nullptr; }

private:
    IStatusMonitor *m_monitor;
    int m_itemIndex;
    int m_steps;
    int m_stepMs;
};

class FakeDownloadPage final : public IDownloadPage
{
public:
    ~FakeDownloadPage() override;
    CColorDialogEx *page() override { return &m_page; }
    void setStatusMonitor(IStatusMonitor *monitor) override { m_monitor = monitor; }
    void setCookieSource(std::shared_ptr<const ICookieSource> cookies) override { m_cookies = cookies; }
    void onContinueDownload() override;
    void showBasicSettings() override { ++basicSettingsShown; }
    bool isCrawlActive() const override { return crawlActive.load(); }
    bool isLoaderActive() const override { return loaderActive.load(); }
    bool isRunActive() const override { return m_runActive.load(); }
    ThreadPool &downloadPool() override { return m_downloadPool; }
    ThreadPool &picturePool() override { return m_picturePool; }

    // A run of `items` tasks on the download pool, as the download view starts one.
    void startRun(int items, int steps, int stepMs);
    int pausedTaskCount() const { return int(m_paused.size()); }
    std::shared_ptr<const ICookieSource> cookies() const { return m_cookies; }

    std::atomic<bool> crawlActive{false};
    std::atomic<bool> loaderActive{false};
    int basicSettingsShown = 0;
    // Called from the page's destructor: what a page tearing down may still report.
    std::function<void(IStatusMonitor *)> onDestroy;

private:
    void startRunThread(bool continued);
    void runBody(bool continued);
    void waitForPool();

    FakePage m_page{131};
    IStatusMonitor *m_monitor = nullptr;
    std::shared_ptr<const ICookieSource> m_cookies;
    ThreadPool m_downloadPool{5, 100000};
    ThreadPool m_picturePool{2, 10000};
    std::atomic<bool> m_runActive{false};
    int m_items = 0, m_steps = 0, m_stepMs = 0;
    QList<IMonitor *> m_paused;   // written by the run thread, read while no run is active
    std::thread m_run;
};
