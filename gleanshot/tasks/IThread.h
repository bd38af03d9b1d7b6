#pragma once
// The interface of a thread object: a runnable that owns an operating-system thread.
#include "gleanshot/tasks/IRunnable.h"

class IThread : public IRunnable
{
public:
    using IRunnable::IRunnable;

    // Starts the operating-system thread; the thread handle as an integer, 0 when none could be
    // created.
    virtual quintptr start() = 0;
    // Forced stop; whether the system accepted it.
    virtual bool terminate() = 0;
    // Identifier of the operating-system thread, 0 until started.
    virtual quint32 threadId() = 0;
    virtual void reserved1(int) = 0;
    virtual void reserved2() = 0;
    virtual void setMark() = 0;
    virtual void clearMark() = 0;
    virtual bool isMarked() = 0;
};
