#include "gleanshot/tasks/DefaultThreadContainer.h"

#include "gleanshot/tasks/RootThread.h"

DefaultThreadContainer &DefaultThreadContainer::instance()
{
    // Never destroyed: runnables may still leave it while the process shuts down.
    static DefaultThreadContainer *const registry = new DefaultThreadContainer;
    return *registry;
}

void DefaultThreadContainer::add(IRunnable *runnable)
{
    insert(runnable, nullptr);
}

void DefaultThreadContainer::add(RootThread *thread)
{
    insert(thread, thread);
}

void DefaultThreadContainer::insert(IRunnable *runnable, RootThread *thread)
{
    DefaultMutexLocker locker(m_mutex);
    m_entries.emplace(runnable, thread);
}

void DefaultThreadContainer::remove(IRunnable *runnable)
{
    DefaultMutexLocker locker(m_mutex);
    m_entries.erase(runnable);
}

RootThread *DefaultThreadContainer::findThread(quint32 threadId)
{
    DefaultMutexLocker locker(m_mutex);
    for (const auto &[runnable, thread] : m_entries) {
        // A qualified, non-virtual read: the entry may be under construction on another thread.
        if (thread && thread->RootThread::threadId() == threadId)
            return thread;
    }
    return nullptr;
}

bool DefaultThreadContainer::contains(const IRunnable *runnable)
{
    DefaultMutexLocker locker(m_mutex);
    return m_entries.count(runnable) != 0;
}
