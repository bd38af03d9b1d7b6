#pragma once
// The base of every thread object: a tag, the paused and marked flags and the identifier of its
// operating-system thread; listed in the registry from construction to destruction.
#include "gleanshot/tasks/IThread.h"

#include <atomic>

class RootThread : public IThread
{
public:
    explicit RootThread(const QByteArray &name);
    ~RootThread() override;

    void requestStop() override;
    bool isStopRequested() override;
    void pause() override;
    void resume() override;
    // Nothing in the thread classes changes it: always false unless a subclass does.
    bool isPaused() override;
    // ""
    QByteArray statusText() override;
    void checkpoint() override;

    // Final: the registry reads it without a virtual call while other threads construct or
    // destroy thread objects.
    quint32 threadId() final;
    void setMark() override;
    void clearMark() override;
    bool isMarked() override;

    virtual qint32 tag();
    virtual void setTag(qint32 tag);

protected:
    void setThreadId(quint32 threadId);

private:
    // Read and written from any thread: the thread's own body, its owner, a pool describing it.
    std::atomic<qint32> m_tag{0};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_marked{false};
    // Written by start() while other threads may walk the registry.
    std::atomic<quint32> m_threadId{0};
};
