#pragma once
// One download run of the download view, on a thread of its own: a start turns the ticked rows of
// a snapshot into DownloadTasks for the download pool, a continue hands the tasks of a paused run
// back; both then watch the pool every 10 ms until it is idle, paused or cancelled, and report the
// end through the status monitor.
//
// The rows are a copy taken on the interface thread when the run starts; the run never touches a
// widget. What the view does at the end (buttons, opening the run folder) is its `Ended` callback,
// called on the run thread.
//
// Ending: a cancel takes the waiting tasks out of the pool and deletes them, then waits until the
// running ones have ended; a pause takes the waiting tasks back and keeps them, in queue order,
// until a continue hands them back or a new start (or the object's end) deletes them.
#include "gleanshot/tasks/DownloadTask.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class IItemProcessing;
class IMonitor;
class IStatusMonitor;
class ThreadPool;

class DownloadRun
{
public:
    // One row of the item list as the run sees it.
    struct Row {
        bool ticked = false;
        QString firstColumn;   // "n.name"
        QString itemAddress;   // the third column
    };
    enum class Outcome { Finished, Paused, Cancelled };
    // Called on the run thread once the status text is set and downloadFinished reported; the run
    // counts as active until it returns.
    using Ended = std::function<void(Outcome outcome, const QString &runDirectory)>;

    static constexpr int kPollMilliseconds = 10;

    // The pool and the processing must outlive the object.
    DownloadRun(ThreadPool &pool, IItemProcessing &processing);
    // Waits for the run thread (the caller makes sure the run has ended, see isActive) and deletes
    // the paused tasks.
    ~DownloadRun();
    DownloadRun(const DownloadRun &) = delete;
    DownloadRun &operator=(const DownloadRun &) = delete;

    // Starts a run over the rows into runDirectory; the paused tasks of an earlier run are deleted
    // first. False (nothing done) while a run is active.
    bool startDownload(IStatusMonitor &monitor, const QString &runDirectory, QList<Row> rows, Ended ended);
    // Hands the paused tasks back to the pool on a new run thread. False while a run is active or
    // when no task is paused.
    bool startContinue(IStatusMonitor &monitor, Ended ended);

    // From the start of a run until its Ended callback has returned. Any thread.
    bool isActive() const { return m_active.load(); }
    int pausedTaskCount() const;
    // The runDirectory of the paused tasks ("" when none).
    QString pausedRunDirectory() const;
    // Deletes the paused tasks (only while no run is active).
    void discardPausedTasks();

    // The texts a run reports for every row: "添加下载任务:%d %s" / "忽略下载任务:%d %s".
    static QString addedText(int position, const QString &name);
    static QString ignoredText(int position, const QString &name);

private:
    bool launch(const std::function<void()> &body);
    void runDownload(IStatusMonitor &monitor, const QString &runDirectory, const QList<Row> &rows,
                     const Ended &ended);
    void runContinue(IStatusMonitor &monitor, const Ended &ended);
    Outcome waitForPool(IStatusMonitor &monitor);
    void withdrawAndDelete();
    void finish(IStatusMonitor &monitor, Outcome outcome, const QString &runDirectory, const Ended &ended);
    QList<IMonitor *> takePausedTasks();

    ThreadPool &m_pool;
    IItemProcessing &m_processing;
    std::atomic<bool> m_active{false};
    std::thread m_thread;
    mutable std::mutex m_pausedMutex;
    QList<IMonitor *> m_pausedTasks; // guarded by m_pausedMutex; owned
};
