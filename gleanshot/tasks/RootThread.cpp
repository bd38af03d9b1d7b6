#include "gleanshot/tasks/RootThread.h"

#include "gleanshot/tasks/DefaultThreadContainer.h"

RootThread::RootThread(const QByteArray &name) : IThread(name)
{
    DefaultThreadContainer::instance().add(this);
}

RootThread::~RootThread()
{
    DefaultThreadContainer::instance().remove(this);
}

void RootThread::requestStop() {}
bool RootThread::isStopRequested() { return false; }
void RootThread::pause() {}
void RootThread::resume() {}
bool RootThread::isPaused() { return paused; }
QByteArray RootThread::statusText() { return QByteArray(""); }
void RootThread::checkpoint() {}

quint32 RootThread::threadId()
{
    return threadIdValue.load(std::memory_order_acquire);
}

void RootThread::setThreadId(quint32 threadId)
{
    threadIdValue.store(threadId, std::memory_order_release);
}

void RootThread::setMark() { marked = true; }
void RootThread::clearMark() { marked = false; }
bool RootThread::isMarked() { return marked; }
qint32 RootThread::tag() { return tagValue; }
void RootThread::setTag(qint32 tag) { tagValue = tag; }
