#pragma once
// The concrete thread: runs another runnable, its target, on its operating-system thread, and
// deletes the target with itself when it owns it.
#include "gleanshot/tasks/CommonThread.h"

class IMonitor;

class DefaultThread : public CommonThread
{
public:
    DefaultThread(const QByteArray &name, IMonitor *target, bool ownsTarget);
    ~DefaultThread() override;

    // The target's run(); an auto-delete target is deleted right after.
    void run() override;
    void requestStop() override;
    bool isStopRequested() override;
    QByteArray statusText() override;
    // The target's name; the thread's own without a target.
    QByteArray name() const override;

    IMonitor *target() const;

private:
    IMonitor *m_target;
    bool m_ownsTarget;
};
