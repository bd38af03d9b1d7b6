#pragma once
// A status monitor for tests: it keeps every call in order (operation, arguments, calling thread),
// behaves like the main window for the flags and the lock, and can raise cancel, pause or closing
// when a chosen call arrives ("after the 2nd reportProgress", or any predicate on the call).
#include "gleanshot/core/IStatusMonitor.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// One recorded call.
struct StatusCall
{
    QString operation;     // the operation's name, as in IStatusMonitor ("reportProgress", ...)
    QVariantList arguments; // its arguments in declaration order (int, quint32 or QString)
    quint32 callerThread = 0; // gettid() of the thread that made the call

    QString text(int index) const { return arguments.value(index).toString(); }
    int number(int index) const { return arguments.value(index).toInt(); }

    // For reportProgress calls: the arguments by name.
    quint32 workerId() const { return arguments.value(0).toUInt(); }
    QString item() const { return text(1); }
    QString message() const { return text(2); }
    int itemIndex() const { return number(3); }
    int done() const { return number(4); }
    int total() const { return number(5); }
};

class RecordingStatusMonitor : public IStatusMonitor
{
public:
    using Predicate = std::function<bool(const StatusCall &)>;
    enum class Flag { Cancel, Pause, Closing };

    // --- IStatusMonitor ---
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
    void lock() override;
    void unlock() override;
    void detachProgressWindow() override;
    int isClosing() override;
    void showQueueCleared() override;
    void showQueue() override;

    // --- steering ---
    // Raise the flag right after the first recorded call for which the predicate holds (the call
    // itself is still recorded; a query call answers with the flag already raised).
    void raiseWhen(Flag flag, Predicate predicate);
    void cancelWhen(Predicate predicate) { raiseWhen(Flag::Cancel, std::move(predicate)); }
    void pauseWhen(Predicate predicate) { raiseWhen(Flag::Pause, std::move(predicate)); }
    // Raise the flag right after the nth call (counted from 1) of the named operation.
    void raiseAfter(Flag flag, const QString &operation, int nth);
    void cancelAfter(const QString &operation, int nth) { raiseAfter(Flag::Cancel, operation, nth); }
    void pauseAfter(const QString &operation, int nth) { raiseAfter(Flag::Pause, operation, nth); }
    // Set a flag directly, without recording a call.
    void setFlag(Flag flag, bool raised);

    // --- inspection (all thread-safe; each returns a copy) ---
    std::vector<StatusCall> calls() const;
    std::vector<StatusCall> callsNamed(const QString &operation) const;
    QStringList operations() const; // names of all calls, in order
    QStringList progressMessages() const; // the message of every reportProgress, in order
    int countOf(const QString &operation) const;
    void clear();
    // Waits (bounded) until a recorded call satisfies the predicate; true if one did.
    bool waitFor(const Predicate &predicate, int timeoutMs) const;

    // The lock taken through lock()/unlock(); recursive, as the main window's.
    int lockDepth() const { return lockDepth_.load(); }

private:
    struct Trigger
    {
        Flag flag;
        Predicate predicate;
        bool fired = false;
    };

    void record(const char *operation, QVariantList arguments);
    std::atomic<int> &flagFor(Flag flag);

    mutable std::mutex callsMutex_;
    mutable std::condition_variable callAdded_;
    std::vector<StatusCall> calls_;
    std::vector<Trigger> triggers_;

    std::atomic<int> cancelRequested_{0};
    std::atomic<int> pauseRequested_{0};
    std::atomic<int> closing_{0};

    std::recursive_mutex queueMutex_;
    std::atomic<int> lockDepth_{0};
};
