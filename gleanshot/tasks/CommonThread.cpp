#include "gleanshot/tasks/CommonThread.h"

CommonThread::CommonThread(const QByteArray &name) : RootThread(name) {}

CommonThread::~CommonThread()
{
    destroying = true;
    running = false;
    vk::platform::closeThreadHandle(handle);
}

bool CommonThread::isAutoDelete()
{
    return autoDelete;
}

quintptr CommonThread::start()
{
    running = true;
    handle = vk::platform::createGatedThread(&CommonThread::threadBody, this);
    if (!handle) {
        running = false;
        return 0;
    }
    setThreadId(vk::platform::threadIdOf(handle));
    const quintptr result = reinterpret_cast<quintptr>(handle);
    // From here on the body may run to its end and delete this object.
    vk::platform::resumeThread(handle);
    return result;
}

bool CommonThread::terminate()
{
    running = false;
    return false;
}

void CommonThread::reserved1(int) {}
void CommonThread::reserved2() {}

void CommonThread::threadBody(void *argument)
{
    auto *self = static_cast<CommonThread *>(argument);
    if (self->running)
        self->run();
    self->running = false;
    if (self->isAutoDelete() && !self->destroying)
        delete self;
}
