/*
 * Supplies default runnable behaviour and keeps each monitor registered while its base part
 * exists. Pausing only records a flag; nothing here blocks on it.
 */
#include "gleanshot/tasks/RootMonitor.h"

#include "gleanshot/tasks/DefaultThreadContainer.h"
#include "gleanshot/tasks/RootThread.h"
#include "veneerkit/platform/Threading.h"

RootMonitor::RootMonitor(const QByteArray &name) : IMonitor(name)
{
    // Picks the IRunnable overload, so findThread does not return a monitor.
    DefaultThreadContainer::instance().add(this);
}

RootMonitor::~RootMonitor()
{
    DefaultThreadContainer::instance().remove(this);
}

void RootMonitor::requestStop() {}
bool RootMonitor::isStopRequested() { return false; }
void RootMonitor::pause() { m_paused = true; }
void RootMonitor::resume() { m_paused = false; }
bool RootMonitor::isPaused() { return m_paused; }
QByteArray RootMonitor::statusText() { return QByteArrayLiteral("0"); }

void RootMonitor::checkpoint()
{
    DefaultThreadContainer &registry = DefaultThreadContainer::instance();
    // Without a registered thread object for the calling thread, the call does nothing.
    if (RootThread *thread = registry.findThread(vk::platform::currentThreadId()))
        thread->checkpoint();
}

qint32 RootMonitor::tag() { return m_tag; }
void RootMonitor::setTag(qint32 tag) { m_tag = tag; }
