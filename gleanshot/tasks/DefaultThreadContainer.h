#pragma once
// The process-wide registry of every live runnable, thread or monitor. It does not own them; it
// tells which thread object runs on a given operating-system thread.
#include "gleanshot/tasks/DefaultMutex.h"

#include <QtGlobal>

#include <map>

class IRunnable;
class RootThread;

class DefaultThreadContainer
{
public:
    // The registry, created on first use, safely against concurrent first uses; it lives until
    // the process ends.
    static DefaultThreadContainer &instance();

    // Adding a present entry or removing an absent one does nothing. Thread objects register
    // through the RootThread overload, so the lookup never has to inspect an entry's dynamic
    // type, which may be half built or half destroyed on another thread.
    void add(IRunnable *runnable);
    void add(RootThread *thread);
    void remove(IRunnable *runnable);

    // The first registered thread object, in address order, whose threadId() equals the given
    // identifier; nullptr when there is none.
    RootThread *findThread(quint32 threadId);
    bool contains(const IRunnable *runnable);

private:
    DefaultThreadContainer() = default;

    void insert(IRunnable *runnable, RootThread *thread);

    DefaultMutex m_mutex;
    // Every live runnable, ordered by address; the value is the same object as a thread, or null.
    std::map<const IRunnable *, RootThread *> m_entries;
};
