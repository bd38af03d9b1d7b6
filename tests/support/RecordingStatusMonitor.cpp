/*
 * Turns each monitor call into a StatusCall and lets a test steer the caller through three flags.
 * The interface methods go through record(), which appends the call, tries the triggers and wakes
 * waitFor(). callsMutex_ guards the calls and triggers, while the flags are atomics; queueMutex_
 * is separate and is held only between lock() and unlock(). Queries record first and read their
 * flag afterwards, so a trigger can change the answer of the very query that fired it.
 */
#include "RecordingStatusMonitor.h"

#include <chrono>
#include <unistd.h>

void RecordingStatusMonitor::record(const char *operation, QVariantList arguments)
{
    StatusCall call{QString::fromLatin1(operation), std::move(arguments),
                    static_cast<quint32>(::gettid())};
    {
        std::lock_guard guard(callsMutex_);
        calls_.push_back(call);
        for (Trigger &trigger : triggers_) {
            // Predicates run with callsMutex_ held, which is not recursive: one that calls calls()
            // or any recording method would deadlock. A fired trigger is skipped from then on, so
            // a flag lowered by resetFlags() is not raised by it again.
            if (!trigger.fired && trigger.predicate(call)) {
                trigger.fired = true;
                flagFor(trigger.flag).store(1);
            }
        }
    }
    // Notified after the guard is gone, so a woken waiter can take the mutex at once.
    callAdded_.notify_all();
}

std::atomic<int> &RecordingStatusMonitor::flagFor(Flag flag)
{
    switch (flag) {
    case Flag::Cancel:
        return cancelRequested_;
    case Flag::Pause:
        return pauseRequested_;
    case Flag::Closing:
        break;
    }
    return closing_;
}

void RecordingStatusMonitor::setItemTotal(int total) { record("setItemTotal", {total}); }
void RecordingStatusMonitor::setOverallText(QString text) { record("setOverallText", {text}); }
void RecordingStatusMonitor::itemStarted(QString itemName) { record("itemStarted", {itemName}); }
void RecordingStatusMonitor::setStatusText(QString text) { record("setStatusText", {text}); }

void RecordingStatusMonitor::reportProgress(quint32 workerId, QString item, QString message,
                                            int itemIndex, int done, int total)
{
    record("reportProgress", {workerId, item, message, itemIndex, done, total});
}

void RecordingStatusMonitor::downloadStarted() { record("downloadStarted", {}); }

void RecordingStatusMonitor::requestCancel()
{
    // Set before recording, so a test woken by this call already sees the flag.
    cancelRequested_.store(1);
    record("requestCancel", {});
}

int RecordingStatusMonitor::isCancelRequested()
{
    record("isCancelRequested", {});
    return cancelRequested_.load();
}

void RecordingStatusMonitor::requestPause()
{
    pauseRequested_.store(1);
    record("requestPause", {});
}

int RecordingStatusMonitor::isPauseRequested()
{
    record("isPauseRequested", {});
    return pauseRequested_.load();
}

void RecordingStatusMonitor::resumeDownload() { record("resumeDownload", {}); }

void RecordingStatusMonitor::resetFlags()
{
    // Lowered before recording, so a trigger on "resetFlags" can raise a flag that then stays up.
    // The closing flag is left as it is.
    cancelRequested_.store(0);
    pauseRequested_.store(0);
    record("resetFlags", {});
}

void RecordingStatusMonitor::downloadFinished() { record("downloadFinished", {}); }

int RecordingStatusMonitor::hasNoProgressWindow()
{
    record("hasNoProgressWindow", {});
    return 1;
}

void RecordingStatusMonitor::lock()
{
    // Recorded only once the mutex is held, and unlock() records before releasing it. The list
    // therefore shows one thread's final "unlock" before another thread's "lock".
    queueMutex_.lock();
    ++lockDepth_;
    record("lock", {});
}

void RecordingStatusMonitor::unlock()
{
    record("unlock", {});
    --lockDepth_;
    queueMutex_.unlock();
}

void RecordingStatusMonitor::detachProgressWindow() { record("detachProgressWindow", {}); }

int RecordingStatusMonitor::isClosing()
{
    record("isClosing", {});
    return closing_.load();
}

void RecordingStatusMonitor::showQueueCleared() { record("showQueueCleared", {}); }
void RecordingStatusMonitor::showQueue() { record("showQueue", {}); }

void RecordingStatusMonitor::raiseWhen(Flag flag, Predicate predicate)
{
    std::lock_guard guard(callsMutex_);
    triggers_.push_back(Trigger{flag, std::move(predicate)});
}

void RecordingStatusMonitor::raiseAfter(Flag flag, const QString &operation, int nth)
{
    // The predicate runs under callsMutex_, so its counter needs no lock of its own.
    auto seen = std::make_shared<int>(0);
    raiseWhen(flag, [operation, nth, seen](const StatusCall &call) {
        // The counter moves only for the named operation: with nth 2 the first such call makes it
        // 1 and the second fires. Calls recorded before registration do not count.
        return call.operation == operation && ++*seen == nth;
    });
}

void RecordingStatusMonitor::setFlag(Flag flag, bool raised) { flagFor(flag).store(raised ? 1 : 0); }

std::vector<StatusCall> RecordingStatusMonitor::calls() const
{
    std::lock_guard guard(callsMutex_);
    return calls_;
}

std::vector<StatusCall> RecordingStatusMonitor::callsNamed(const QString &operation) const
{
    std::vector<StatusCall> named;
    std::lock_guard guard(callsMutex_);
    for (const StatusCall &call : calls_)
        if (call.operation == operation)
            named.push_back(call);
    return named;
}

QStringList RecordingStatusMonitor::operations() const
{
    QStringList names;
    std::lock_guard guard(callsMutex_);
    for (const StatusCall &call : calls_)
        names << call.operation;
    return names;
}

QStringList RecordingStatusMonitor::progressMessages() const
{
    // No lock here: callsNamed() takes callsMutex_ itself and returns a copy.
    QStringList messages;
    for (const StatusCall &call : callsNamed(QStringLiteral("reportProgress")))
        messages << call.message();
    return messages;
}

int RecordingStatusMonitor::countOf(const QString &operation) const
{
    return static_cast<int>(callsNamed(operation).size());
}

// Forgets the calls only; triggers, their counters and the flags stay.
void RecordingStatusMonitor::clear()
{
    std::lock_guard guard(callsMutex_);
    calls_.clear();
}

bool RecordingStatusMonitor::waitFor(const Predicate &predicate, int timeoutMs) const
{
    std::unique_lock guard(callsMutex_);
    // Kept across wake-ups so that each call is tested once: after three calls without a match, a
    // fourth causes only index 3 to be tested. Calls recorded before the wait count too.
    std::size_t checked = 0;
    auto anyNewMatch = [&] {
        for (; checked < calls_.size(); ++checked)
            if (predicate(calls_[checked]))
                return true;
        return false;
    };
    return callAdded_.wait_for(guard, std::chrono::milliseconds(timeoutMs), anyNewMatch);
}
