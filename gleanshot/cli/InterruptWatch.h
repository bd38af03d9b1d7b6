#pragma once
// Ctrl+C (SIGINT) and SIGTERM for the command-line harvester. The signal handler only writes one
// byte into a pipe (a self-pipe); the pipe's read end is watched on the main thread's event loop,
// where the stop is requested. Nothing else happens inside the handler.
#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace gleanshot::cli {

class InterruptWatch
{
public:
    // `onSignal` runs on the thread that made the watch, from its event loop, once per signal,
    // with the signal number.
    explicit InterruptWatch(std::function<void(int signalNumber)> onSignal);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch &) = delete;
    InterruptWatch &operator=(const InterruptWatch &) = delete;

    // The first signal received (0 for none).
    int firstSignal() const { return m_firstSignal; }

private:
    void drain();

    std::function<void(int)> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_firstSignal = 0;
};

} // namespace gleanshot::cli
