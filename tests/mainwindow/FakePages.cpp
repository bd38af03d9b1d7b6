/*
 * Plays the work behind the main window: a grab thread and a run thread report through the status
 * monitor while the window stays responsive. A run puts slow tasks into the download pool, polls
 * it until it is idle, paused or cancelled, then reports the outcome and lowers its active flag. A
 * pause moves the unstarted tasks into m_paused, from where a continue feeds them to the pool
 * again. Each new thread and each destructor joins the previous thread first.
 */
#include "FakePages.h"

#include "veneerkit/platform/Threading.h"

#include <chrono>

namespace {

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

FakeBrowserPage::~FakeBrowserPage()
{
    if (m_grab.joinable())
        m_grab.join();
}

void FakeBrowserPage::startGrab(int reports, int stepMs)
{
    if (m_grab.joinable())
        m_grab.join();
    m_grabActive.store(true);
    m_grab = std::thread([this, reports, stepMs] {
        for (int n = 0; n < reports; ++n) {
            m_monitor->setStatusText(QStringLiteral("正在下载图片:%1").arg(n));
            sleepMs(stepMs);
        }
        m_monitor->setStatusText(QStringLiteral("下载完毕"));
        m_grabActive.store(false);
    });
}

SlowItemTask::SlowItemTask(IStatusMonitor *monitor, int itemIndex, int steps, int stepMs)
    : RootMonitor("SlowItemTask"), m_monitor(monitor), m_itemIndex(itemIndex), m_steps(steps), m_stepMs(stepMs)
{
}

void SlowItemTask::run()
{
    const QString name = QStringLiteral("宝贝%1").arg(m_itemIndex);
    for (int step = 1; step <= m_steps; ++step) {
        if (m_monitor->isCancelRequested())
            return;
        sleepMs(m_stepMs);
        m_monitor->reportProgress(vk::platform::currentThreadId(), name, QStringLiteral("下载图片"), m_itemIndex,
                                  step, m_steps);
    }
}

FakeDownloadPage::~FakeDownloadPage()
{
    if (m_run.joinable())
        m_run.join();
    if (onDestroy)
        onDestroy(m_monitor);
    // Tasks withdrawn by a pause and not continued belong to this page.
    qDeleteAll(m_paused);
}

void FakeDownloadPage::startRun(int items, int steps, int stepMs)
{
    m_items = items;
    m_steps = steps;
    m_stepMs = stepMs;
    m_monitor->resetFlags();
    startRunThread(false);
}

void FakeDownloadPage::onContinueDownload()
{
    if (m_paused.isEmpty())
        return;
    // A pause flag still raised would make waitForPool withdraw the tasks again at its first look.
    m_monitor->resetFlags();
    startRunThread(true);
}

void FakeDownloadPage::startRunThread(bool continued)
{
    if (m_run.joinable())
        m_run.join();
    m_runActive.store(true);
    m_run = std::thread([this, continued] { runBody(continued); });
}

void FakeDownloadPage::runBody(bool continued)
{
    if (continued) {
        for (IMonitor *task : m_paused)
            m_downloadPool.addTask(task);
        // The pool has these tasks now; pointers left here would be deleted a second time by the
        // destructor.
        m_paused.clear();
        m_monitor->showQueue();
    } else {
        for (int item = 1; item <= m_items && !m_monitor->isCancelRequested(); ++item)
            m_downloadPool.addTask(new SlowItemTask(m_monitor, item, m_steps, m_stepMs));
        m_monitor->showQueueCleared();
    }
    waitForPool();
    if (m_monitor->isCancelRequested())
        m_monitor->setStatusText(QStringLiteral("下载取消"));
    else if (m_monitor->isPauseRequested())
        m_monitor->setStatusText(QStringLiteral("下载暂停"));
    else
        m_monitor->setStatusText(QStringLiteral("下载完毕"));
    m_monitor->downloadFinished();
    // Lowered last, so whoever sees the run inactive can read m_paused without racing this thread.
    m_runActive.store(false);
}

void FakeDownloadPage::waitForPool()
{
    while (m_downloadPool.busyWorkerCount() > 0) {
        if (m_monitor->isPauseRequested()) {
            // Only unstarted tasks come back. Running ones go on to their last step, since
            // SlowItemTask looks at the cancel flag alone.
            m_downloadPool.withdrawQueued(m_paused);
            return;
        }
        if (m_monitor->isCancelRequested())
            return;
        sleepMs(10);
    }
}
