#pragma once
// Runs tasks on a small, changing set of worker threads. Workers are made on demand and end when
// they find no more work (after an idle wait of 10 ms, in which newly queued work is taken);
// waiting tasks sit in a queue ordered by creation time. The pool's user can change the number of
// workers at any moment, take the waiting tasks back, ask how many workers are busy, and destroy
// the pool, which stops it cooperatively.
//
// Locking: one recursive mutex guards the queue, the workers and the counters. Runnables are
// constructed and deleted while it is held, so the registry's lock is always taken inside it.
#include "gleanshot/tasks/DefaultMutex.h"
#include "gleanshot/tasks/RootMonitor.h"

#include <QList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>

class DefaultThread;

class ThreadPool
{
public:
    enum class State { Running, Stopping, Stopped };

    // One worker thread's runnable. It belongs to the DefaultThread that runs it.
    class Worker : public RootMonitor
    {
    public:
        Worker(IMonitor *firstTask, ThreadPool *pool, DefaultThread *thread);

        // Runs tasks back to back while the queue has any, then leaves the pool.
        void run() override;
        bool isAutoDelete() override;
        void requestStop() override;
        bool isStopRequested() override;
        QByteArray statusText() override;
        // The current task's record, completed with this worker's thread values; null without a
        // current task.
        IInfo *describe() override;
        qint32 tag() override;
        void setTag(qint32 tag) override;

    private:
        friend class ThreadPool;

        void finishTaskAndTakeNext();

        IMonitor *m_firstTask;
        IMonitor *m_currentTask = nullptr;
        // The queue's generation when the worker's last look found it empty; only its own thread
        // uses it.
        std::optional<quint64> m_emptyAtGeneration;
        std::atomic<bool> m_busy{false};
        std::atomic<bool> m_stopRequested{false};
        ThreadPool *m_pool;
        DefaultThread *m_thread;
    };

    // maxTasks must be at least maxWorkers; the queue holds at most maxTasks - maxWorkers tasks.
    ThreadPool(quint32 maxWorkers, quint32 maxTasks);
    // Stops taking and handing out tasks, deletes the waiting ones unrun and waits, without
    // time-out, until every running task has ended and every worker has left.
    virtual ~ThreadPool();

    ThreadPool(const ThreadPool &) = delete;
    ThreadPool &operator=(const ThreadPool &) = delete;

    // The pool owns the task from now on. 0: given to a new worker or queued (a full queue
    // deletes an auto-delete task and still answers 0); -1: null task; -2: the pool is stopping
    // (an auto-delete task is deleted).
    int addTask(IMonitor *task);
    // Starts extra workers at once, one per waiting task, when the maximum grows; a smaller
    // maximum stops no worker.
    void setMaxWorkers(quint32 maxWorkers);
    // Replaces the list's contents with the waiting tasks, oldest first, and empties the queue;
    // the tasks pass back to the caller. Running tasks are not touched.
    void withdrawQueued(QList<IMonitor *> &tasks);
    int busyWorkerCount();
    // True when no task waits in the queue and no worker holds one (handed over, running or not
    // yet deleted); taken under the lock, so a task between queue and worker still counts.
    bool isIdle();
    // Number of live workers (busy or about to leave).
    int liveWorkerCount();

private:
    DefaultThread *createWorker(IMonitor *firstTask);
    bool startWorker(DefaultThread *thread);
    void forgetWorker(Worker *worker);
    bool queueTask(IMonitor *task);
    void insertByCreationTime(IMonitor *task);
    void ensureWorker(IMonitor *task);
    bool takeNextTask(Worker &worker);
    bool takeOldestTask(Worker &worker);
    bool waitForQueuedWork(quint64 seenGeneration, std::chrono::steady_clock::time_point idleEnd);
    void wakeIdleWorkers();
    void wakeOneIdleWorker();
    void leave(Worker *worker);
    quint32 queueCapacity() const;
    static void deleteIfAutoDelete(IMonitor *task);

    // Read once without the lock by addTask and takeNextTask as a quick test, hence atomic;
    // changed only under the lock.
    std::atomic<State> m_state{State::Running};
    std::atomic<quint32> m_workerCount{0};
    std::atomic<quint32> m_maxWorkers;
    const quint32 m_maxTasks;
    std::deque<IMonitor *> m_queue;
    std::set<Worker *> m_workers;
    DefaultMutex m_mutex;

    // Lets a worker that found the queue empty pick up work queued during its idle wait at once.
    // The generation counts insertions into the queue (changed under m_mutex); m_idleMutex is
    // only ever taken after m_mutex or alone.
    std::atomic<quint64> m_queueGeneration{0};
    std::atomic<int> m_idleWorkers{0};
    std::mutex m_idleMutex;
    std::condition_variable m_workQueued;
};
