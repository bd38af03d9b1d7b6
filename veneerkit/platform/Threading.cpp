/*
 * Puts gated threads and recursive mutexes on top of pthreads, beside a replaceable clock and
 * counters that make creations fail on demand. A new thread and its creator meet on the mutex and
 * condition variable of a shared record: the thread publishes its identifier, the creator returns,
 * and resumeThread lets the body run. The record goes when both the thread and the handle have let
 * go, so closeThreadHandle is needed even for a thread that has ended.
 */
#include "veneerkit/platform/Threading.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace vk::platform {

// Shared between the creator's handle and the thread until both have let go of it.
struct ThreadRecord {
    ThreadBody body = nullptr;
    void *argument = nullptr;
    // Guards the two flags and the identifier. Creator and thread wait on the same condition
    // variable for different flags, hence notify_all.
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool idKnown = false;
    bool released = false;
    quint32 threadId = 0;
    std::atomic<int> holders{2}; // the handle and the thread
};

struct MutexRecord {
    pthread_mutex_t mutex;
};

namespace {

std::atomic<int> pendingThreadFailures{0};
std::atomic<int> pendingMutexFailures{0};
std::atomic<TimeSource> timeSource{nullptr};

// The holder that takes the count from 1 to 0 deletes; acquire-release ordering makes the other
// holder's writes visible before that.
void releaseRecord(ThreadRecord *record)
{
    if (record->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete record;
}

bool takeInjectedFailure(std::atomic<int> &pendingFailures)
{
    int pending = pendingFailures.load();
    while (pending > 0) {
        // A failed exchange reloads `pending`: of two callers racing for a count of 1, one takes
        // the failure and the other sees 0 and leaves.
        if (pendingFailures.compare_exchange_weak(pending, pending - 1))
            return true;
    }
    return false;
}

void *threadEntry(void *raw)
{
    auto *record = static_cast<ThreadRecord *>(raw);
    ThreadBody body;
    void *argument;
    {
        std::unique_lock lock(record->gateMutex);
        record->threadId = currentThreadId();
        record->idKnown = true;
        record->gateChanged.notify_all();
        record->gateChanged.wait(lock, [record] { return record->released; });
        body = record->body;
        argument = record->argument;
    }
    // Body and argument were copied under the lock, so a long-running body does not keep the
    // record alive.
    releaseRecord(record);
    body(argument);
    return nullptr;
}

} // namespace

ThreadHandle createGatedThread(ThreadBody body, void *argument)
{
    if (takeInjectedFailure(pendingThreadFailures))
        return nullptr;
    auto *record = new ThreadRecord;
    record->body = body;
    record->argument = argument;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, &threadEntry, record);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        // No thread started, so the creator is the sole owner and the holder count is bypassed.
        delete record;
        return nullptr;
    }
    std::unique_lock lock(record->gateMutex);
    record->gateChanged.wait(lock, [record] { return record->idKnown; });
    return record;
}

quint32 threadIdOf(ThreadHandle handle)
{
    std::lock_guard lock(handle->gateMutex);
    return handle->threadId;
}

void resumeThread(ThreadHandle handle)
{
    std::lock_guard lock(handle->gateMutex);
    handle->released = true;
    handle->gateChanged.notify_all();
}

// Closing without resuming leaves the thread waiting at its gate, with the record still allocated.
void closeThreadHandle(ThreadHandle handle)
{
    if (handle)
        releaseRecord(handle);
}

void failNextThreadCreations(int count)
{
    pendingThreadFailures.store(count > 0 ? count : 0);
}

void failNextMutexCreations(int count)
{
    pendingMutexFailures.store(count > 0 ? count : 0);
}

quint32 currentThreadId()
{
    return static_cast<quint32>(gettid());
}

void sleepMilliseconds(quint32 milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

MutexHandle createRecursiveMutex()
{
    if (takeInjectedFailure(pendingMutexFailures))
        return nullptr;
    auto *record = new MutexRecord;
    pthread_mutexattr_t attributes;
    bool created = pthread_mutexattr_init(&attributes) == 0;
    if (created) {
        created = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0
                  && pthread_mutex_init(&record->mutex, &attributes) == 0;
        pthread_mutexattr_destroy(&attributes);
    }
    if (!created) {
        delete record;
        return nullptr;
    }
    return record;
}

void lockMutex(MutexHandle mutex)
{
    pthread_mutex_lock(&mutex->mutex);
}

void unlockMutex(MutexHandle mutex)
{
    pthread_mutex_unlock(&mutex->mutex);
}

// The mutex must be unlocked by then; POSIX leaves destroying a locked one undefined.
void closeMutex(MutexHandle mutex)
{
    if (!mutex)
        return;
    pthread_mutex_destroy(&mutex->mutex);
    delete mutex;
}

qint64 currentTime()
{
    // Loaded once, so a concurrent setTimeSource(nullptr) cannot slip between the test and the
    // call.
    if (const TimeSource source = timeSource.load())
        return source();
    return static_cast<qint64>(std::time(nullptr));
}

void setTimeSource(TimeSource source)
{
    timeSource.store(source);
}

} // namespace vk::platform
