#pragma once
// A thread object that owns one operating-system thread and runs its own run() on it. An
// auto-delete thread (every thread the system creates) deletes itself on its own thread when
// run() returns; nobody else may delete it once it is started.
#include "gleanshot/tasks/RootThread.h"

#include "veneerkit/platform/Threading.h"

#include <atomic>

class CommonThread : public RootThread
{
public:
    explicit CommonThread(const QByteArray &name);
    // Neither waits for nor stops the operating-system thread.
    ~CommonThread() override;

    bool isAutoDelete() override;
    // The thread is created held at a start gate and let go only after the handle and the
    // identifier are stored, so a short body cannot delete this object under start()'s feet.
    quintptr start() override;
    // Forced termination of a running thread is not offered: it cannot be done safely on this
    // platform. Clears `running`, so a body that has not reached run() yet skips it, and
    // answers false.
    bool terminate() override;
    void reserved1(int) override;
    void reserved2() override;

private:
    static void threadBody(void *argument);

    vk::platform::ThreadHandle m_handle = nullptr;
    std::atomic<bool> m_running{false};
    // Fixed before the thread exists; only read afterwards.
    const bool m_autoDelete = true;
    std::atomic<bool> m_destroying{false};
};
