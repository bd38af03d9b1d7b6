/*
 * Turns SIGINT and SIGTERM into calls on the event loop by passing the signal number through a
 * non-blocking pipe. The handler writes to global descriptors, so only one watch may exist at a
 * time.
 */
#include "gleanshot/cli/InterruptWatch.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace gleanshot::cli {

namespace {

int g_pipe[2] = {-1, -1};

// Limited to write, which is async-signal-safe, and restores errno for the interrupted code.
extern "C" void onStopSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

void installHandler(int signalNumber, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

InterruptWatch::InterruptWatch(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal))
{
    // Without a pipe no handlers are installed, and the signals keep their current action.
    if (::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { drain(); });
    installHandler(SIGINT, onStopSignal);
    installHandler(SIGTERM, onStopSignal);
}

InterruptWatch::~InterruptWatch()
{
    // Default actions return before the pipe closes, so no later signal writes to a closed
    // descriptor.
    installHandler(SIGINT, SIG_DFL);
    installHandler(SIGTERM, SIG_DFL);
    m_notifier.reset();
    for (int &fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void InterruptWatch::drain()
{
    unsigned char byte = 0;
    // Empties the pipe until the non-blocking read finds nothing.
    while (::read(g_pipe[0], &byte, 1) == 1) {
        if (m_firstSignal == 0)
            m_firstSignal = byte;
        if (m_onSignal)
            m_onSignal(byte);
    }
}

} // namespace gleanshot::cli
