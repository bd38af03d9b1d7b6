#pragma once
// Waiting in a test on the interface thread while its events flow: what other threads change
// reaches the widgets through events and timers of this thread.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace gstest {

// Processes events until `condition` holds or `timeoutMs` has passed; returns whether it holds.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

} // namespace gstest
