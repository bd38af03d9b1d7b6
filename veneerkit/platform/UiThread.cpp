#include "veneerkit/platform/UiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace vk::platform {

bool isUiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

bool callOnUiThread(QObject *context, const std::function<void()> &call)
{
    QObject *target = context != nullptr ? context : QCoreApplication::instance();
    if (isUiThread() || target == nullptr) {
        call();
        return true;
    }
    // A queued call whose context is destroyed before it runs is dropped by Qt, which also wakes
    // the waiting caller; `ran` tells the two outcomes apart.
    bool ran = false;
    QMetaObject::invokeMethod(
        target, [&call, &ran] {
            call();
            ran = true;
        },
        Qt::BlockingQueuedConnection);
    return ran;
}

} // namespace vk::platform
