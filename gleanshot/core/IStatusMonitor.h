#pragma once
// The one channel through which every piece of work reports to the user and learns what the user
// wants (cancel, pause, closing). The main window is its implementation; tests record the calls.
#include <QString>
#include <QtGlobal>

class IStatusMonitor
{
public:
    virtual ~IStatusMonitor() = default;

    virtual void setItemTotal(int total) = 0;
    virtual void setOverallText(QString text) = 0;
    virtual void itemStarted(QString itemName) = 0;
    virtual void setStatusText(QString text) = 0;
    virtual void reportProgress(quint32 workerId, QString item, QString message, int itemIndex,
                                int done, int total) = 0;
    virtual void downloadStarted() = 0;
    virtual void requestCancel() = 0;
    virtual int isCancelRequested() = 0;
    virtual void requestPause() = 0;
    virtual int isPauseRequested() = 0;
    virtual void resumeDownload() = 0;
    virtual void resetFlags() = 0;
    virtual void downloadFinished() = 0;
    virtual int hasNoProgressWindow() = 0;
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual void detachProgressWindow() = 0;
    virtual int isClosing() = 0;
    virtual void showQueueCleared() = 0;
    virtual void showQueue() = 0;
};
