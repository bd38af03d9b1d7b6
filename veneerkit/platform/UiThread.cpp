#include "veneerkit/platform/UiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace vk::platform {

bool isUiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

namespace {

// One call waiting for the interface thread. Calls travel through a queue of our own under a
// std::mutex, and the caller waits on a condition variable: the only thing that crosses through
// Qt's event queue is a function pointer that drains the queue, so thread checkers see every
// ordering (Qt's own locks are invisible to them).
struct PendingCall
{
    const std::function<void()> *call = nullptr;
    QPointer<QObject> context; // made by the caller while it knows the context is alive
    bool done = false;
    bool ran = false;
};

std::mutex g_queueMutex;
std::condition_variable g_callFinished;
std::deque<PendingCall *> g_queue;

void finish(PendingCall *pending, bool ran)
{
    std::lock_guard<std::mutex> hold(g_queueMutex);
    pending->ran = ran;
    pending->done = true;
    g_callFinished.notify_all();
}

PendingCall *takeNext()
{
    std::lock_guard<std::mutex> hold(g_queueMutex);
    if (g_queue.empty())
        return nullptr;
    PendingCall *next = g_queue.front();
    g_queue.pop_front();
    return next;
}

// On the interface thread: runs every queued call whose context is still alive.
void drainQueue()
{
    while (PendingCall *pending = takeNext()) {
        const bool alive = !pending->context.isNull();
        if (alive)
            (*pending->call)();
        finish(pending, alive);
    }
}

// When the application object goes, calls that can no longer run release their callers.
void dropAllQueued()
{
    while (PendingCall *pending = takeNext())
        finish(pending, false);
}

} // namespace

bool callOnUiThread(QObject *context, const std::function<void()> &call)
{
    QCoreApplication *app = QCoreApplication::instance();
    QObject *target = context != nullptr ? context : app;
    if (isUiThread() || target == nullptr) {
        call();
        return true;
    }
    static std::once_flag registered;
    std::call_once(registered, [] { qAddPostRoutine(dropAllQueued); });

    PendingCall pending;
    pending.call = &call;
    pending.context = target;
    {
        std::lock_guard<std::mutex> hold(g_queueMutex);
        g_queue.push_back(&pending);
    }
    QMetaObject::invokeMethod(app, &drainQueue, Qt::QueuedConnection);
    std::unique_lock<std::mutex> hold(g_queueMutex);
    g_callFinished.wait(hold, [&pending] { return pending.done; });
    return pending.ran;
}

} // namespace vk::platform
