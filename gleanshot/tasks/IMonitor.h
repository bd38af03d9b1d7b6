#pragma once
// A runnable that can describe itself with a status record.
#include "gleanshot/tasks/IRunnable.h"

class IInfo;

class IMonitor : public IRunnable
{
public:
    using IRunnable::IRunnable;

    // A fresh record on the heap, owned by the caller; may be null when there is nothing to
    // describe.
    virtual IInfo *describe() = 0;
};
