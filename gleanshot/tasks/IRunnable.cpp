/*
 * Fixes a runnable's name and creation time in the constructor; both are const, so they never
 * change afterwards.
 */
#include "gleanshot/tasks/IRunnable.h"

#include "veneerkit/platform/Threading.h"

IRunnable::IRunnable(const QByteArray &name)
    : m_creationTime(vk::platform::currentTime()), m_name(name)
{
}

IRunnable::~IRunnable() = default;

qint64 IRunnable::creationTime() const
{
    return m_creationTime;
}

QByteArray IRunnable::name() const
{
    return m_name;
}
