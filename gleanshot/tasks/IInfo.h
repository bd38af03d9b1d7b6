#pragma once
// A snapshot that describes one unit of work: its name, the thread that runs it and a few numbers
// and flags. Made on the heap by whoever answers a describe() query; the caller deletes it.
#include <QByteArray>
#include <QtGlobal>

class IInfo
{
public:
    virtual ~IInfo() = default;

    virtual const QByteArray &getName() const = 0;
    virtual qint32 getThreadId() const = 0;
    virtual void setThreadId(qint32 threadId) = 0;
    virtual QByteArray getNumberText() const = 0;
    virtual qint32 getNumber() const = 0;
    virtual qint32 getValue() const = 0;
    virtual bool getFlag() const = 0;
    virtual bool isThreadPaused() const = 0;
    virtual void setThreadPaused(bool paused) = 0;
    virtual bool isThreadMarked() const = 0;
    virtual void setThreadMarked(bool marked) = 0;
    virtual void setName(const QByteArray &name) = 0;
    virtual void setNumberText(const QByteArray &numberText) = 0;
};
