#include "gleanshot/tasks/IRunnable.h"

#include "veneerkit/platform/Threading.h"

IRunnable::IRunnable(const QByteArray &name)
    : creationTimeValue(vk::platform::currentTime()), nameValue(name)
{
}

IRunnable::~IRunnable() = default;

qint64 IRunnable::creationTime() const
{
    return creationTimeValue;
}

QByteArray IRunnable::name() const
{
    return nameValue;
}
