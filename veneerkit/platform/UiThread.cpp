#include "veneerkit/platform/UiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace vk::platform {

bool isUiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

namespace {

// The meeting point of a caller and its call on the interface thread. The caller waits until the
// call has finished or has been dropped; both are told by the destruction of the queued function
// (Qt destroys it after running it, or unrun when its context goes first), so the waiting works
// through a mutex and a condition variable of our own, which thread checkers understand.
struct Rendezvous
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool ran = false;
};

class FinishSignal
{
public:
    explicit FinishSignal(std::shared_ptr<Rendezvous> rendezvous) : m_rendezvous(std::move(rendezvous)) {}
    ~FinishSignal()
    {
        std::lock_guard<std::mutex> hold(m_rendezvous->mutex);
        m_rendezvous->done = true;
        m_rendezvous->finished.notify_all();
    }
    FinishSignal(const FinishSignal &) = delete;
    FinishSignal &operator=(const FinishSignal &) = delete;

private:
    std::shared_ptr<Rendezvous> m_rendezvous;
};

} // namespace

bool callOnUiThread(QObject *context, const std::function<void()> &call)
{
    QObject *target = context != nullptr ? context : QCoreApplication::instance();
    if (isUiThread() || target == nullptr) {
        call();
        return true;
    }
    auto rendezvous = std::make_shared<Rendezvous>();
    auto signal = std::make_shared<FinishSignal>(rendezvous);
    QMetaObject::invokeMethod(
        target,
        [&call, rendezvous, signal]() {
            call();
            std::lock_guard<std::mutex> hold(rendezvous->mutex);
            rendezvous->ran = true;
        },
        Qt::QueuedConnection);
    signal.reset(); // from now on only the queued function holds it
    std::unique_lock<std::mutex> hold(rendezvous->mutex);
    rendezvous->finished.wait(hold, [&rendezvous] { return rendezvous->done; });
    return rendezvous->ran;
}

} // namespace vk::platform
