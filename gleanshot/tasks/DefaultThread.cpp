/*
 * Forwards running, stop requests, status and name to the target, and answers with false, an empty
 * text or the thread's own name when there is none.
 */
#include "gleanshot/tasks/DefaultThread.h"

#include "gleanshot/tasks/IMonitor.h"

DefaultThread::DefaultThread(const QByteArray &name, IMonitor *target, bool ownsTarget)
    : CommonThread(name), m_target(target), m_ownsTarget(ownsTarget)
{
}

DefaultThread::~DefaultThread()
{
    if (m_ownsTarget)
        delete m_target;
}

void DefaultThread::run()
{
    if (!m_target)
        return;
    m_target->run();
    if (m_target->isAutoDelete()) {
        delete m_target;
        // Cleared so that the destructor does not delete an owned target a second time and later
        // calls take their no-target branch.
        m_target = nullptr;
    }
}

void DefaultThread::requestStop()
{
    if (m_target)
        m_target->requestStop();
}

bool DefaultThread::isStopRequested()
{
    return m_target && m_target->isStopRequested();
}

QByteArray DefaultThread::statusText()
{
    return m_target ? m_target->statusText() : QByteArray("");
}

QByteArray DefaultThread::name() const
{
    return m_target ? m_target->name() : CommonThread::name();
}

IMonitor *DefaultThread::target() const
{
    return m_target;
}
