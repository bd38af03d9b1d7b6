#pragma once
// The root of every unit of concurrent work: thread objects, pool workers and tasks. Each carries
// a name and the moment of its creation, which orders a pool's queue, and tells whoever has just
// run it whether to delete it now.
#include <QByteArray>
#include <QtGlobal>

class IRunnable
{
public:
    explicit IRunnable(const QByteArray &name);
    virtual ~IRunnable();

    IRunnable(const IRunnable &) = delete;
    IRunnable &operator=(const IRunnable &) = delete;

    // Does the work on the calling thread and returns when it is done.
    virtual void run() = 0;
    // True: whoever called run() deletes this object as soon as run() has returned.
    virtual bool isAutoDelete() = 0;
    virtual void requestStop() = 0;
    virtual bool isStopRequested() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual bool isPaused() = 0;
    virtual QByteArray statusText() = 0;
    virtual void checkpoint() = 0;
    // Seconds since 1970, read from the clock at construction.
    virtual qint64 creationTime() const;
    virtual QByteArray name() const;

private:
    const qint64 m_creationTime;
    const QByteArray m_name;
};
