/*
 * Supplies default thread behaviour around atomic state that other threads may read. Stop, pause,
 * resume and checkpoint do nothing unless a subclass overrides them.
 */
#include "gleanshot/tasks/RootThread.h"

#include "gleanshot/tasks/DefaultThreadContainer.h"

RootThread::RootThread(const QByteArray &name) : IThread(name)
{
    DefaultThreadContainer::instance().add(this);
}

RootThread::~RootThread()
{
    // Runs after any subclass destructor, so the entry stays listed until then.
    DefaultThreadContainer::instance().remove(this);
}

void RootThread::requestStop() {}
bool RootThread::isStopRequested() { return false; }
void RootThread::pause() {}
void RootThread::resume() {}
bool RootThread::isPaused() { return m_paused; }
QByteArray RootThread::statusText() { return QByteArray(""); }
void RootThread::checkpoint() {}

quint32 RootThread::threadId()
{
    return m_threadId.load(std::memory_order_acquire);
}

void RootThread::setThreadId(quint32 threadId)
{
    // Pairs with the acquire load in threadId.
    m_threadId.store(threadId, std::memory_order_release);
}

void RootThread::setMark() { m_marked = true; }
void RootThread::clearMark() { m_marked = false; }
bool RootThread::isMarked() { return m_marked; }
qint32 RootThread::tag() { return m_tag; }
void RootThread::setTag(qint32 tag) { m_tag = tag; }
