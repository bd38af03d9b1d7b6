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
    : RootMonitor(QByteArrayLiteral("ThreadPool::Worker")), m_firstTask(firstTask), m_pool(pool),
      m_thread(thread)
{
}

void ThreadPool::Worker::run()
{
    {
        DefaultMutexLocker locker(m_pool->m_mutex);
        m_currentTask = m_firstTask;
        m_firstTask = nullptr;
    }
    // m_currentTask is written only here (under the lock), so this thread reads it without one.
    while (m_currentTask || m_pool->takeNextTask(*this)) {
        IMonitor *task = m_currentTask;
        if (!task->isStopRequested()) {
            m_busy = true;
            task->run();
            m_busy = false;
        }
        finishTaskAndTakeNext();
    }
    m_pool->leave(this);
}

// Deletes the finished task and, in the same hold of the lock, takes the oldest waiting one, so
// that back-to-back tasks cost one round of the lock each. When there is none, the queue's
// generation is noted, so the idle wait that follows need not look at the queue again first.
void ThreadPool::Worker::finishTaskAndTakeNext()
{
    DefaultMutexLocker locker(m_pool->m_mutex);
    deleteIfAutoDelete(m_currentTask);
    m_currentTask = nullptr;
    m_emptyAtGeneration.reset();
    if (!m_pool->takeOldestTask(*this))
        m_emptyAtGeneration = m_pool->m_queueGeneration.load();
}

bool ThreadPool::Worker::isAutoDelete()
{
    return false;
}

void ThreadPool::Worker::requestStop()
{
    DefaultMutexLocker locker(m_pool->m_mutex);
    if (m_currentTask)
        m_currentTask->requestStop();
    m_stopRequested = true;
}

bool ThreadPool::Worker::isStopRequested()
{
    return m_stopRequested;
}

QByteArray ThreadPool::Worker::statusText()
{
    DefaultMutexLocker locker(m_pool->m_mutex);
    if (m_currentTask)
        return m_currentTask->statusText();
    if (m_firstTask)
        return m_firstTask->statusText();
    return QByteArrayLiteral("0");
}

IInfo *ThreadPool::Worker::describe()
{
    DefaultMutexLocker locker(m_pool->m_mutex);
    if (!m_currentTask)
        return nullptr;
    IInfo *info = m_currentTask->describe();
    if (info && m_thread) {
        info->setThreadId(static_cast<qint32>(m_thread->threadId()));
        info->setThreadPaused(m_thread->isPaused());
        info->setThreadMarked(m_thread->isMarked());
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
    : m_maxWorkers(maxWorkers), m_maxTasks(maxTasks)
{
}

ThreadPool::~ThreadPool()
{
    {
        DefaultMutexLocker locker(m_mutex);
        if (m_state == State::Running)
            m_state = State::Stopping;
        for (Worker *worker : m_workers)
            worker->requestStop();
        for (IMonitor *task : m_queue)
            deleteIfAutoDelete(task);
        m_queue.clear();
        if (m_workers.empty())
            m_state = State::Stopped;
    }
    wakeIdleWorkers();
    // A busy worker is still in m_workers, so no worker left also means none busy.
    while (liveWorkerCount() != 0)
        vk::platform::sleepMilliseconds(kStopPollMilliseconds);
}

int ThreadPool::addTask(IMonitor *task)
{
    if (!task)
        return -1;
    if (m_workerCount < m_maxWorkers) {
        DefaultThread *thread = nullptr;
        {
            DefaultMutexLocker locker(m_mutex);
            if (m_workerCount < m_maxWorkers && m_state == State::Running)
                thread = createWorker(task);
        }
        if (thread) {
            startWorker(thread);
            return 0;
        }
    }
    if (m_state != State::Running) {
        deleteIfAutoDelete(task);
        return -2;
    }
    // A refused task is already deleted; only a queued one may need a worker.
    if (queueTask(task) && (m_state != State::Running || m_workerCount == 0))
        ensureWorker(task);
    return 0;
}

void ThreadPool::setMaxWorkers(quint32 newMaximum)
{
    DefaultMutexLocker locker(m_mutex);
    const quint32 oldMaximum = m_maxWorkers;
    m_maxWorkers = newMaximum;
    if (newMaximum <= oldMaximum || m_state != State::Running)
        return;
    const quint32 wanted = std::min<quint64>(newMaximum - oldMaximum, m_queue.size());
    // New workers wait for this lock before they take a task, so starting them here is harmless.
    for (quint32 started = 0; started < wanted && m_workerCount < newMaximum; ++started) {
        if (!startWorker(createWorker(nullptr)))
            break;
    }
}

void ThreadPool::withdrawQueued(QList<IMonitor *> &tasks)
{
    DefaultMutexLocker locker(m_mutex);
    tasks.clear();
    tasks.reserve(static_cast<qsizetype>(m_queue.size()));
    for (IMonitor *task : m_queue)
        tasks.append(task);
    m_queue.clear();
}

int ThreadPool::busyWorkerCount()
{
    DefaultMutexLocker locker(m_mutex);
    return static_cast<int>(
        std::count_if(m_workers.begin(), m_workers.end(), [](Worker *worker) { return worker->m_busy.load(); }));
}

bool ThreadPool::isIdle()
{
    DefaultMutexLocker locker(m_mutex);
    return m_queue.empty() && std::none_of(m_workers.begin(), m_workers.end(), [](Worker *worker) {
               return worker->m_firstTask != nullptr || worker->m_currentTask != nullptr;
           });
}

int ThreadPool::liveWorkerCount()
{
    DefaultMutexLocker locker(m_mutex);
    return static_cast<int>(m_workers.size());
}

// Called with the lock held. The thread is returned not yet started.
DefaultThread *ThreadPool::createWorker(IMonitor *firstTask)
{
    auto *worker = new Worker(firstTask, this, nullptr);
    auto *thread = new DefaultThread(QByteArrayLiteral("CommonThread"), worker, true);
    worker->m_thread = thread;
    m_workers.insert(worker);
    ++m_workerCount;
    return thread;
}

// A worker whose thread cannot be started is taken out again and its first task goes back into
// the queue, so no task is lost; it waits there for the next worker.
bool ThreadPool::startWorker(DefaultThread *thread)
{
    if (thread->start() != 0)
        return true;
    DefaultMutexLocker locker(m_mutex);
    auto *worker = static_cast<Worker *>(thread->target());
    IMonitor *firstTask = std::exchange(worker->m_firstTask, nullptr);
    forgetWorker(worker);
    if (firstTask && m_state == State::Running) {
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
    m_workers.erase(worker);
    --m_workerCount;
    if (m_workerCount == 0 && m_state == State::Stopping)
        m_state = State::Stopped;
}

bool ThreadPool::queueTask(IMonitor *task)
{
    bool queued = false;
    {
        DefaultMutexLocker locker(m_mutex);
        if (m_queue.empty() || m_queue.size() < queueCapacity()) {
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
    const bool newest = m_queue.empty() || m_queue.back()->creationTime() <= created;
    const auto position =
        newest ? m_queue.end()
               : std::upper_bound(m_queue.begin(), m_queue.end(), created,
                                  [](qint64 time, IMonitor *queued) { return time < queued->creationTime(); });
    m_queue.insert(position, task);
    ++m_queueGeneration;
}

void ThreadPool::ensureWorker(IMonitor *task)
{
    DefaultThread *thread = nullptr;
    IMonitor *dropped = nullptr;
    {
        DefaultMutexLocker locker(m_mutex);
        if (m_state != State::Running) {
            const auto position = std::find(m_queue.begin(), m_queue.end(), task);
            if (position != m_queue.end()) {
                dropped = *position;
                m_queue.erase(position);
            }
        } else if (m_workerCount < std::max<quint32>(m_maxWorkers, 1) && !m_queue.empty()) {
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
    if (m_state != State::Running)
        return false;
    // Nothing was queued since the worker last found the queue empty: it still is (tasks only
    // leave it otherwise), and the wait can begin without taking the lock.
    quint64 seenGeneration = worker.m_emptyAtGeneration.value_or(0);
    if (!worker.m_emptyAtGeneration || m_queueGeneration != seenGeneration) {
        DefaultMutexLocker locker(m_mutex);
        if (takeOldestTask(worker))
            return true;
        seenGeneration = m_queueGeneration;
    }
    const auto idleEnd = std::chrono::steady_clock::now() + kIdleWait;
    while (waitForQueuedWork(seenGeneration, idleEnd)) {
        DefaultMutexLocker locker(m_mutex);
        if (m_workerCount > std::max<quint32>(m_maxWorkers, 1))
            return false;
        if (takeOldestTask(worker))
            return true;
        seenGeneration = m_queueGeneration; // another worker was quicker
    }
    return false;
}

// Called with the lock held.
bool ThreadPool::takeOldestTask(Worker &worker)
{
    if (m_state != State::Running || m_queue.empty())
        return false;
    worker.m_currentTask = m_queue.front();
    m_queue.pop_front();
    return true;
}

// Whether a task was queued after `seenGeneration` while the pool still runs, waiting for one
// until `idleEnd` at the latest.
bool ThreadPool::waitForQueuedWork(quint64 seenGeneration,
                                   std::chrono::steady_clock::time_point idleEnd)
{
    std::unique_lock lock(m_idleMutex);
    ++m_idleWorkers;
    const bool queued = m_workQueued.wait_until(lock, idleEnd, [&] {
        return m_queueGeneration != seenGeneration || m_state != State::Running;
    });
    --m_idleWorkers;
    return queued && m_state == State::Running;
}

void ThreadPool::wakeIdleWorkers()
{
    std::lock_guard lock(m_idleMutex);
    m_workQueued.notify_all();
}

void ThreadPool::wakeOneIdleWorker()
{
    if (m_idleWorkers == 0)
        return;
    std::lock_guard lock(m_idleMutex);
    m_workQueued.notify_one();
}

// The last worker to leave starts a successor when tasks arrived while it was leaving.
void ThreadPool::leave(Worker *worker)
{
    DefaultMutexLocker locker(m_mutex);
    forgetWorker(worker);
    if (m_workerCount == 0 && m_state == State::Running && !m_queue.empty())
        startWorker(createWorker(nullptr));
}

quint32 ThreadPool::queueCapacity() const
{
    const quint32 workerLimit = m_maxWorkers;
    return m_maxTasks > workerLimit ? m_maxTasks - workerLimit : 0;
}

void ThreadPool::deleteIfAutoDelete(IMonitor *task)
{
    if (task && task->isAutoDelete())
        delete task;
}
