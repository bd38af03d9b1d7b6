/*
 * Forwards the calls of a worker thread to a status monitor that lives on the interface thread.
 * Nearly every method wraps its call in a lambda and passes it to ask, directly for questions or
 * through tell for reports; ask looks up the current monitor on the interface thread and brings
 * the answer back. Only lock and unlock stay on the calling thread.
 */
#include "gleanshot/app/browser/GrabStatusRelay.h"

#include "veneerkit/platform/UiThread.h"

#include <QObject>

GrabStatusRelay::GrabStatusRelay(std::shared_ptr<QObject> context,
                                 std::function<IStatusMonitor *()> target)
    : m_context(std::move(context)), m_target(std::move(target))
{
}

// The lambda writes to locals of this frame, so callOnUiThread must not return before it has run.
// The calling thread therefore waits for the interface thread, which in turn must never block
// waiting for the caller. `answer` starts at 0 and stays so when there is no monitor.
int GrabStatusRelay::ask(const std::function<int(IStatusMonitor &)> &question)
{
    int answer = 0;
    vk::platform::callOnUiThread(m_context.get(), [this, &question, &answer] {
        if (IStatusMonitor *monitor = m_target())
            answer = question(*monitor);
    });
    return answer;
}

// Reuses ask with a dummy result of 0, so reports are delivered in the same way and in the order
// the caller makes them.
void GrabStatusRelay::tell(const std::function<void(IStatusMonitor &)> &report)
{
    ask([&report](IStatusMonitor &monitor) {
        report(monitor);
        return 0;
    });
}

void GrabStatusRelay::setItemTotal(int total)
{
    tell([=](IStatusMonitor &m) { m.setItemTotal(total); });
}
void GrabStatusRelay::setOverallText(QString text)
{
    tell([&](IStatusMonitor &m) { m.setOverallText(text); });
}
void GrabStatusRelay::itemStarted(QString itemName)
{
    tell([&](IStatusMonitor &m) { m.itemStarted(itemName); });
}
void GrabStatusRelay::setStatusText(QString text)
{
    tell([&](IStatusMonitor &m) { m.setStatusText(text); });
}
void GrabStatusRelay::reportProgress(quint32 workerId, QString item, QString message, int itemIndex,
                                     int done, int total)
{
    tell([&](IStatusMonitor &m) { m.reportProgress(workerId, item, message, itemIndex, done, total); });
}
void GrabStatusRelay::downloadStarted()
{
    tell([](IStatusMonitor &m) { m.downloadStarted(); });
}
void GrabStatusRelay::requestCancel()
{
    tell([](IStatusMonitor &m) { m.requestCancel(); });
}
// With the view gone this answers 0, "not requested", so losing the view does not by itself cancel
// a grab.
int GrabStatusRelay::isCancelRequested()
{
    return ask([](IStatusMonitor &m) { return m.isCancelRequested(); });
}
void GrabStatusRelay::requestPause()
{
    tell([](IStatusMonitor &m) { m.requestPause(); });
}
int GrabStatusRelay::isPauseRequested()
{
    return ask([](IStatusMonitor &m) { return m.isPauseRequested(); });
}
void GrabStatusRelay::resumeDownload()
{
    tell([](IStatusMonitor &m) { m.resumeDownload(); });
}
void GrabStatusRelay::resetFlags()
{
    tell([](IStatusMonitor &m) { m.resetFlags(); });
}
void GrabStatusRelay::downloadFinished()
{
    tell([](IStatusMonitor &m) { m.downloadFinished(); });
}
int GrabStatusRelay::hasNoProgressWindow()
{
    return ask([](IStatusMonitor &m) { return m.hasNoProgressWindow(); });
}
void GrabStatusRelay::lock()
{
    // The mutex is recursive: a thread may lock it again while holding it, and must unlock it as
    // many times.
    m_lock.lock();
}
void GrabStatusRelay::unlock()
{
    m_lock.unlock();
}
void GrabStatusRelay::detachProgressWindow()
{
    tell([](IStatusMonitor &m) { m.detachProgressWindow(); });
}
int GrabStatusRelay::isClosing()
{
    return ask([](IStatusMonitor &m) { return m.isClosing(); });
}
void GrabStatusRelay::showQueueCleared()
{
    tell([](IStatusMonitor &m) { m.showQueueCleared(); });
}
void GrabStatusRelay::showQueue()
{
    tell([](IStatusMonitor &m) { m.showQueue(); });
}
