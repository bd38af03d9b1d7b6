#include "gleanshot/tasks/DefaultThread.h"

#include "gleanshot/tasks/IMonitor.h"

DefaultThread::DefaultThread(const QByteArray &name, IMonitor *target, bool ownsTarget)
    : CommonThread(name), targetValue(target), ownsTarget(ownsTarget)
{
}

DefaultThread::~DefaultThread()
{
    if (ownsTarget)
        delete targetValue;
}

void DefaultThread::run()
{
    if (!targetValue)
        return;
    targetValue->run();
    if (targetValue->isAutoDelete()) {
        delete targetValue;
        targetValue = nullptr;
    }
}

void DefaultThread::requestStop()
{
    if (targetValue)
        targetValue->requestStop();
}

bool DefaultThread::isStopRequested()
{
    return targetValue && targetValue->isStopRequested();
}

QByteArray DefaultThread::statusText()
{
    return targetValue ? targetValue->statusText() : QByteArray("");
}

QByteArray DefaultThread::name() const
{
    return targetValue ? targetValue->name() : CommonThread::name();
}

IMonitor *DefaultThread::target() const
{
    return targetValue;
}
