/*
 * Turns rows into pool tasks on a separate run thread and follows them to one of three outcomes.
 * Both entry points go through launch, and both bodies end in waitForPool and then finish, which
 * reports the outcome and clears m_active last. That flag lets one run exist at a time. Waiting
 * tasks withdrawn by a pause move from the pool to m_pausedTasks under m_pausedMutex, and
 * takePausedTasks is the way out, so each task has one owner at any moment.
 */
#include "gleanshot/tasks/DownloadRun.h"

#include "gleanshot/core/IStatusMonitor.h"
#include "gleanshot/tasks/ThreadPool.h"
#include "veneerkit/platform/Threading.h"

#include <utility>

namespace {

void deleteTasks(const QList<IMonitor *> &tasks)
{
    // Null entries are skipped, and a task that answers false to isAutoDelete is left alone.
    for (IMonitor *task : tasks)
        if (task && task->isAutoDelete())
            delete task;
}

QString directoryOf(IMonitor *task)
{
    // A null pointer or another kind of monitor fails the cast and yields an empty directory.
    auto *download = dynamic_cast<DownloadTask *>(task);
    return download ? download->downloadDir() : QString();
}

} // namespace

DownloadRun::DownloadRun(ThreadPool &pool, IItemProcessing &processing)
    : m_pool(pool), m_processing(processing)
{
}

DownloadRun::~DownloadRun()
{
    // The join comes first because the run thread may still store paused tasks, which the next
    // step deletes.
    if (m_thread.joinable())
        m_thread.join();
    deleteTasks(takePausedTasks());
}

QString DownloadRun::addedText(int position, const QString &name)
{
    // The name is substituted last, so a name that itself contains "%1" is shown unchanged.
    return QStringLiteral("添加下载任务:%1 %2").arg(position).arg(name);
}

QString DownloadRun::ignoredText(int position, const QString &name)
{
    return QStringLiteral("忽略下载任务:%1 %2").arg(position).arg(name);
}

bool DownloadRun::startDownload(IStatusMonitor &monitor, const QString &runDirectory, QList<Row> rows,
                                Ended ended)
{
    if (isActive())
        return false;
    discardPausedTasks();
    // The rows move into the closure, but the monitor is captured by reference and must outlive
    // the run.
    return launch([this, &monitor, runDirectory, rows = std::move(rows), ended = std::move(ended)] {
        runDownload(monitor, runDirectory, rows, ended);
    });
}

bool DownloadRun::startContinue(IStatusMonitor &monitor, Ended ended)
{
    if (isActive() || pausedTaskCount() == 0)
        return false;
    return launch([this, &monitor, ended = std::move(ended)] { runContinue(monitor, ended); });
}

// The previous run thread has finished its body when isActive() is false, so joining it here
// waits for nothing but the thread's own exit.
bool DownloadRun::launch(const std::function<void()> &body)
{
    // Assigning to a std::thread that is still joinable would terminate the process.
    if (m_thread.joinable())
        m_thread.join();
    // Set before the thread exists; set afterwards, it could overwrite the false stored by a very
    // short run and leave the object active for good.
    m_active = true;
    m_thread = std::thread(body);
    return true;
}

void DownloadRun::runDownload(IStatusMonitor &monitor, const QString &runDirectory, const QList<Row> &rows,
                              const Ended &ended)
{
    int made = 0;
    for (int row = 0; row < rows.size(); ++row) {
        const int position = row + 1;
        const QString name = DownloadTask::itemNameFromFirstColumn(rows[row].firstColumn);
        if (rows[row].ticked) {
            // Reports the tasks made before this one. With rows 1 and 3 of three ticked, the
            // totals are 0, then 1, and the call after the loop gives 2.
            monitor.setItemTotal(made);
            auto *task = new DownloadTask;
            task->setItemIndex(position);
            task->setItemAddress(rows[row].itemAddress);
            task->setItemName(name);
            task->setDownloadDir(runDirectory);
            task->setView(&m_processing);
            // Every field is set by now, because a worker may run and delete the task at once;
            // from here on only the local name is used.
            m_pool.addTask(task);
            ++made;
            monitor.setOverallText(addedText(position, name));
        } else {
            monitor.setOverallText(ignoredText(position, name));
        }
        // A cancel ends the queueing early; waitForPool then removes the tasks already handed
        // over.
        if (monitor.isCancelRequested())
            break;
    }
    monitor.setItemTotal(made);
    monitor.showQueueCleared();
    finish(monitor, waitForPool(monitor), runDirectory, ended);
}

void DownloadRun::runContinue(IStatusMonitor &monitor, const Ended &ended)
{
    const QList<IMonitor *> tasks = takePausedTasks();
    // Read before the tasks go back to the pool, since workers may delete them; afterwards only
    // the list's size is used.
    const QString runDirectory = tasks.isEmpty() ? QString() : directoryOf(tasks.first());
    for (IMonitor *task : tasks)
        m_pool.addTask(task);
    monitor.setItemTotal(static_cast<int>(tasks.size()));
    monitor.showQueue();
    finish(monitor, waitForPool(monitor), runDirectory, ended);
}

// Until the pool is idle (nothing queued, nothing held by a worker). A cancel deletes the waiting
// tasks and goes on waiting for the running ones; a pause keeps the waiting tasks and stops.
DownloadRun::Outcome DownloadRun::waitForPool(IStatusMonitor &monitor)
{
    while (!m_pool.isIdle()) {
        if (monitor.isCancelRequested()) {
            // Repeated on each poll until the running tasks end; an empty queue makes it a no-op.
            withdrawAndDelete();
        } else if (monitor.isPauseRequested()) {
            QList<IMonitor *> waiting;
            m_pool.withdrawQueued(waiting);
            std::lock_guard lock(m_pausedMutex);
            m_pausedTasks = waiting;
            break;
        }
        vk::platform::sleepMilliseconds(kPollMilliseconds);
    }
    // Cancel is tested before pause here as in the loop, so it wins when both are requested.
    if (monitor.isCancelRequested())
        return Outcome::Cancelled;
    return monitor.isPauseRequested() ? Outcome::Paused : Outcome::Finished;
}

void DownloadRun::withdrawAndDelete()
{
    QList<IMonitor *> waiting;
    m_pool.withdrawQueued(waiting);
    deleteTasks(waiting);
}

void DownloadRun::finish(IStatusMonitor &monitor, Outcome outcome, const QString &runDirectory,
                         const Ended &ended)
{
    if (outcome == Outcome::Cancelled) {
        // A cancel that came after a pause: the tasks kept by the pause are not wanted either.
        deleteTasks(takePausedTasks());
        monitor.setStatusText(QStringLiteral("下载取消"));
    } else {
        monitor.setStatusText(outcome == Outcome::Paused ? QStringLiteral("下载暂停") : QStringLiteral("下载完毕"));
    }
    monitor.downloadFinished();
    if (ended)
        ended(outcome, runDirectory);
    // Cleared after the callback, so a start attempted from inside it returns false instead of
    // joining its own thread.
    m_active = false;
}

int DownloadRun::pausedTaskCount() const
{
    std::lock_guard lock(m_pausedMutex);
    return static_cast<int>(m_pausedTasks.size());
}

QString DownloadRun::pausedRunDirectory() const
{
    std::lock_guard lock(m_pausedMutex);
    // All tasks of a run share one directory, so the first speaks for the rest; the lock keeps it
    // from being taken and deleted meanwhile.
    return m_pausedTasks.isEmpty() ? QString() : directoryOf(m_pausedTasks.first());
}

void DownloadRun::discardPausedTasks()
{
    deleteTasks(takePausedTasks());
}

QList<IMonitor *> DownloadRun::takePausedTasks()
{
    std::lock_guard lock(m_pausedMutex);
    // Emptying the list under the lock lets callers delete or requeue the tasks without holding
    // it.
    return std::exchange(m_pausedTasks, {});
}
