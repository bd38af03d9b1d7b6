#pragma once
// The status monitor that the page-grab thread reports to. Every report is carried onto the
// interface thread and handed there to whatever monitor `target` names at that moment (the
// browser view's, or none once the view is gone), so a grab that outlives its view touches
// nothing of it.
#include "gleanshot/core/IStatusMonitor.h"

#include <functional>
#include <memory>
#include <mutex>

class QObject;

class GrabStatusRelay final : public IStatusMonitor
{
public:
    // `context` is an object of the interface thread that the calls are queued on; the relay
    // keeps it alive. `target` is asked on the interface thread; it may answer null (the report
    // is dropped, a question answers 0).
    GrabStatusRelay(std::shared_ptr<QObject> context, std::function<IStatusMonitor *()> target);

    void setItemTotal(int total) override;
    void setOverallText(QString text) override;
    void itemStarted(QString itemName) override;
    void setStatusText(QString text) override;
    void reportProgress(quint32 workerId, QString item, QString message, int itemIndex, int done,
                        int total) override;
    void downloadStarted() override;
    void requestCancel() override;
    int isCancelRequested() override;
    void requestPause() override;
    int isPauseRequested() override;
    void resumeDownload() override;
    void resetFlags() override;
    void downloadFinished() override;
    int hasNoProgressWindow() override;
    // The main window's queue lock guards rows that only its own threads change; the grab has no
    // part in them. The relay pairs these calls on a lock of its own instead of sending them to
    // the interface thread, where holding a lock would guard nothing on this thread.
    void lock() override;
    void unlock() override;
    void detachProgressWindow() override;
    int isClosing() override;
    void showQueueCleared() override;
    void showQueue() override;

private:
    int ask(const std::function<int(IStatusMonitor &)> &question);
    void tell(const std::function<void(IStatusMonitor &)> &report);

    std::shared_ptr<QObject> m_context;
    std::function<IStatusMonitor *()> m_target;
    std::recursive_mutex m_lock;
};
