/*
 * Runs the object's run() on an operating-system thread: start() creates the thread held, stores
 * its handle and id and then releases it, and threadBody() calls run() and finally deletes the
 * object.
 */
#include "gleanshot/tasks/CommonThread.h"

CommonThread::CommonThread(const QByteArray &name) : RootThread(name) {}

CommonThread::~CommonThread()
{
    m_destroying = true;
    m_running = false;
    vk::platform::closeThreadHandle(m_handle);
}

bool CommonThread::isAutoDelete()
{
    return m_autoDelete;
}

quintptr CommonThread::start()
{
    m_running = true;
    m_handle = vk::platform::createGatedThread(&CommonThread::threadBody, this);
    if (!m_handle) {
        m_running = false;
        return 0;
    }
    setThreadId(vk::platform::threadIdOf(m_handle));
    // Copied to a local because m_handle may no longer exist once the thread is resumed.
    const quintptr result = reinterpret_cast<quintptr>(m_handle);
    // From here on the body may run to its end and delete this object.
    vk::platform::resumeThread(m_handle);
    return result;
}

bool CommonThread::terminate()
{
    m_running = false;
    return false;
}

void CommonThread::reserved1(int) {}
void CommonThread::reserved2() {}

void CommonThread::threadBody(void *argument)
{
    auto *self = static_cast<CommonThread *>(argument);
    // A terminate() that came before this test makes the body skip run(), yet the deletion below
    // still takes place.
    if (self->m_running)
        self->run();
    self->m_running = false;
    if (self->isAutoDelete() && !self->m_destroying)
        delete self;
}
