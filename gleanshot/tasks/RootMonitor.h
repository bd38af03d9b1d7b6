#pragma once
// The base of every task and pool worker: keeps the paused flag and a tag, ignores stop requests,
// and is listed in the registry of live runnables from construction to destruction.
#include "gleanshot/tasks/IMonitor.h"

#include <atomic>

class RootMonitor : public IMonitor
{
public:
    explicit RootMonitor(const QByteArray &name);
    ~RootMonitor() override;

    void requestStop() override;
    bool isStopRequested() override;
    void pause() override;
    void resume() override;
    bool isPaused() override;
    // "0"
    QByteArray statusText() override;
    // Hands over to the thread object registered for the calling thread, if any.
    void checkpoint() override;

    virtual qint32 tag();
    virtual void setTag(qint32 tag);

private:
    // Set and read from different threads (a pool's user and the worker that runs the task).
    std::atomic<bool> m_paused{false};
    std::atomic<qint32> m_tag{0};
};
