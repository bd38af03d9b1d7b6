#include "gleanshot/tasks/ThreadPool.h"

#include "gleanshot/tasks/DefaultThread.h"
#include "gleanshot/tasks/IInfo.h"
#include "veneerkit/platform/Threading.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

constexpr std::chrono::milliseconds kIdleWait{10};
constexpr quint32 kStopPollMilliseconds = 10;

} // namespace

// ---- ThreadPool::Worker -------------------------------------------------------------------------

ThreadPool::Worker::Worker(IMonitor *firstTask, ThreadPool *pool, DefaultThread *thread)
    : RootMonitor(QByteArrayLiteral("ThreadPool::Worker")), firstTask(firstTask), pool(pool),
      thread(thread)
{
}

void ThreadPool::Worker::run()
{
    {
        DefaultMutexLocker locker(pool->mutex);
        currentTask = firstTask;
        firstTask = nullptr;
    }
    // currentTask is written only here (under the lock), so this thread reads it without one.
    while (currentTask || pool->takeNextTask(*this)) {
        IMonitor *task = currentTask;
        if (!task->isStopRequested()) {
            busy = true;
            task->run();
            busy = false;
        }
        finishTaskAndTakeNext();
    }
    pool->leave(this);
}

// Deletes the finished task and, in the same hold of the lock, takes the oldest waiting one, so
// that back-to-back tasks cost one round of the lock each.
void ThreadPool::Worker::finishTaskAndTakeNext()
{
    DefaultMutexLocker locker(pool->mutex);
    deleteIfAutoDelete(currentTask);
    currentTask = nullptr;
    pool->takeOldestTask(*this);
}

bool ThreadPool::Worker::isAutoDelete()
{
    return false;
}

void ThreadPool::Worker::requestStop()
{
    DefaultMutexLocker locker(pool->mutex);
    if (currentTask)
        currentTask->requestStop();
    stopRequested = true;
}

bool ThreadPool::Worker::isStopRequested()
{
    return stopRequested;
}

QByteArray ThreadPool::Worker::statusText()
{
    DefaultMutexLocker locker(pool->mutex);
    if (currentTask)
        return currentTask->statusText();
    if (firstTask)
        return firstTask->statusText();
    return QByteArrayLiteral("0");
}

IInfo *ThreadPool::Worker::describe()
{
    DefaultMutexLocker locker(pool->mutex);
    if (!currentTask)
        return nullptr;
    IInfo *info = currentTask->describe();
    if (info && thread) {
        info->setThreadId(static_cast<qint32>(thread->threadId()));
        info->setThreadPaused(thread->isPaused());
        info->setThreadMarked(thread->isMarked());
    }
    return info;
}

qint32 ThreadPool::Worker::tag()
{
    return 0;
}

void ThreadPool::Worker::setTag(qint32) {}

// ---- ThreadPool ---------------------------------------------------------------------------------

ThreadPool::ThreadPool(quint32 maxWorkers, quint32 maxTasks)
    : maxWorkers(maxWorkers), maxTasks(maxTasks)
{
}

ThreadPool::~ThreadPool()
{
    {
        DefaultMutexLocker locker(mutex);
        if (state == State::Running)
            state = State::Stopping;
        for (Worker *worker : workers)
            worker->requestStop();
        for (IMonitor *task : queue)
            deleteIfAutoDelete(task);
        queue.clear();
        if (workers.empty())
            state = State::Stopped;
    }
    wakeIdleWorkers();
    // A busy worker is still in `workers`, so no worker left also means none busy.
    while (liveWorkerCount() != 0)
        vk::platform::sleepMilliseconds(kStopPollMilliseconds);
}

int ThreadPool::addTask(IMonitor *task)
{
    if (!task)
        return -1;
    if (workerCount < maxWorkers) {
        DefaultThread *thread = nullptr;
        {
            DefaultMutexLocker locker(mutex);
            if (workerCount < maxWorkers && state == State::Running)
                thread = createWorker(task);
        }
        if (thread) {
            startWorker(thread);
            return 0;
        }
    }
    if (state != State::Running) {
        deleteIfAutoDelete(task);
        return -2;
    }
    // A refused task is already deleted; only a queued one may need a worker.
    if (queueTask(task) && (state != State::Running || workerCount == 0))
        ensureWorker(task);
    return 0;
}

void ThreadPool::setMaxWorkers(quint32 newMaximum)
{
    DefaultMutexLocker locker(mutex);
    const quint32 oldMaximum = maxWorkers;
    maxWorkers = newMaximum;
    if (newMaximum <= oldMaximum || state != State::Running)
        return;
    const quint32 wanted = std::min<quint64>(newMaximum - oldMaximum, queue.size());
    // New workers wait for this lock before they take a task, so starting them here is harmless.
    for (quint32 started = 0; started < wanted && workerCount < newMaximum; ++started) {
        if (!startWorker(createWorker(nullptr)))
            break;
    }
}

void ThreadPool::withdrawQueued(QList<IMonitor *> &tasks)
{
    DefaultMutexLocker locker(mutex);
    tasks.clear();
    tasks.reserve(static_cast<qsizetype>(queue.size()));
    for (IMonitor *task : queue)
        tasks.append(task);
    queue.clear();
}

int ThreadPool::busyWorkerCount()
{
    DefaultMutexLocker locker(mutex);
    return static_cast<int>(
        std::count_if(workers.begin(), workers.end(), [](Worker *worker) { return worker->busy.load(); }));
}

int ThreadPool::liveWorkerCount()
{
    DefaultMutexLocker locker(mutex);
    return static_cast<int>(workers.size());
}

// Called with the lock held. The thread is returned not yet started.
DefaultThread *ThreadPool::createWorker(IMonitor *firstTask)
{
    auto *worker = new Worker(firstTask, this, nullptr);
    auto *thread = new DefaultThread(QByteArrayLiteral("CommonThread"), worker, true);
    worker->thread = thread;
    workers.insert(worker);
    ++workerCount;
    return thread;
}

// A worker whose thread cannot be started is taken out again and its first task goes back into
// the queue, so no task is lost; it waits there for the next worker.
bool ThreadPool::startWorker(DefaultThread *thread)
{
    if (thread->start() != 0)
        return true;
    DefaultMutexLocker locker(mutex);
    auto *worker = static_cast<Worker *>(thread->target());
    IMonitor *firstTask = std::exchange(worker->firstTask, nullptr);
    forgetWorker(worker);
    if (firstTask && state == State::Running) {
        insertByCreationTime(firstTask);
        wakeOneIdleWorker();
    } else if (firstTask) {
        deleteIfAutoDelete(firstTask);
    }
    delete thread; // and the worker it owns
    return false;
}

// Called with the lock held.
void ThreadPool::forgetWorker(Worker *worker)
{
    workers.erase(worker);
    --workerCount;
    if (workerCount == 0 && state == State::Stopping)
        state = State::Stopped;
}

bool ThreadPool::queueTask(IMonitor *task)
{
    bool queued = false;
    {
        DefaultMutexLocker locker(mutex);
        if (queue.empty() || queue.size() < queueCapacity()) {
            insertByCreationTime(task);
            queued = true;
        }
    }
    if (!queued) {
        deleteIfAutoDelete(task);
        return false;
    }
    wakeOneIdleWorker();
    return true;
}

// Keeps the queue sorted by creation time, oldest first; a task goes behind those of its second.
void ThreadPool::insertByCreationTime(IMonitor *task)
{
    const qint64 created = task->creationTime();
    // Tasks mostly arrive in the order they were made: then the place is the end, found at once.
    const bool newest = queue.empty() || queue.back()->creationTime() <= created;
    const auto position =
        newest ? queue.end()
               : std::upper_bound(queue.begin(), queue.end(), created,
                                  [](qint64 time, IMonitor *queued) { return time < queued->creationTime(); });
    queue.insert(position, task);
    ++queueGeneration;
}

void ThreadPool::ensureWorker(IMonitor *task)
{
    DefaultThread *thread = nullptr;
    IMonitor *dropped = nullptr;
    {
        DefaultMutexLocker locker(mutex);
        if (state != State::Running) {
            const auto position = std::find(queue.begin(), queue.end(), task);
            if (position != queue.end()) {
                dropped = *position;
                queue.erase(position);
            }
        } else if (workerCount < std::max<quint32>(maxWorkers, 1) && !queue.empty()) {
            thread = createWorker(nullptr);
        }
    }
    if (dropped)
        deleteIfAutoDelete(dropped);
    if (thread)
        startWorker(thread);
}

// Moves the oldest waiting task into the worker's currentTask. When there is none, the worker
// idles for 10 ms, holding no lock of the pool, and takes work queued in that time at once
// (unless it is surplus to a lowered maximum); when none comes the answer is false and the worker
// is to leave.
bool ThreadPool::takeNextTask(Worker &worker)
{
    if (state != State::Running)
        return false;
    quint64 seenGeneration;
    {
        DefaultMutexLocker locker(mutex);
        if (takeOldestTask(worker))
            return true;
        seenGeneration = queueGeneration;
    }
    const auto idleEnd = std::chrono::steady_clock::now() + kIdleWait;
    while (waitForQueuedWork(seenGeneration, idleEnd)) {
        DefaultMutexLocker locker(mutex);
        if (workerCount > std::max<quint32>(maxWorkers, 1))
            return false;
        if (takeOldestTask(worker))
            return true;
        seenGeneration = queueGeneration; // another worker was quicker
    }
    return false;
}

// Called with the lock held.
bool ThreadPool::takeOldestTask(Worker &worker)
{
    if (state != State::Running || queue.empty())
        return false;
    worker.currentTask = queue.front();
    queue.pop_front();
    return true;
}

// Whether a task was queued after `seenGeneration` while the pool still runs, waiting for one
// until `idleEnd` at the latest.
bool ThreadPool::waitForQueuedWork(quint64 seenGeneration,
                                   std::chrono::steady_clock::time_point idleEnd)
{
    std::unique_lock lock(idleMutex);
    ++idleWorkers;
    const bool queued = workQueued.wait_until(lock, idleEnd, [&] {
        return queueGeneration != seenGeneration || state != State::Running;
    });
    --idleWorkers;
    return queued && state == State::Running;
}

void ThreadPool::wakeIdleWorkers()
{
    std::lock_guard lock(idleMutex);
    workQueued.notify_all();
}

void ThreadPool::wakeOneIdleWorker()
{
    if (idleWorkers == 0)
        return;
    std::lock_guard lock(idleMutex);
    workQueued.notify_one();
}

// The last worker to leave starts a successor when tasks arrived while it was leaving.
void ThreadPool::leave(Worker *worker)
{
    DefaultMutexLocker locker(mutex);
    forgetWorker(worker);
    if (workerCount == 0 && state == State::Running && !queue.empty())
        startWorker(createWorker(nullptr));
}

quint32 ThreadPool::queueCapacity() const
{
    const quint32 workerLimit = maxWorkers;
    return maxTasks > workerLimit ? maxTasks - workerLimit : 0;
}

void ThreadPool::deleteIfAutoDelete(IMonitor *task)
{
    if (task && task->isAutoDelete())
        delete task;
}
