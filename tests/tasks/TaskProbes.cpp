/*
 * Implements the journal, the probe task and the fake clock the pool tests are built on. Tasks
 * report from worker threads; each report changes the journal under its mutex and wakes the
 * waiters, so a test can wait for a state without guessing at timing. Gates use the same mutex and
 * condition, and waits end after kWaitLimit at the latest. The clock value lives outside the
 * FakeClock object, where the installed time source can reach it.
 */
#include "TaskProbes.h"

#include "gleanshot/tasks/DefaultInfo.h"
#include "veneerkit/platform/Threading.h"

#include <atomic>
#include <thread>

namespace taskprobes {

void Journal::started(int id, quint32 threadId)
{
    std::lock_guard lock(m_mutex);
    startOrder.push_back(id);
    ++runs[id];
    threadOf[id] = threadId;
    ++running;
    events.push_back("started " + std::to_string(id));
    m_changed.notify_all();
}

void Journal::finished(int id)
{
    std::lock_guard lock(m_mutex);
    finishOrder.push_back(id);
    --running;
    events.push_back("finished " + std::to_string(id));
    m_changed.notify_all();
}

// Deletions and stop requests do not go into events, which holds only starts, finishes and notes;
// tests that count events rely on this.
void Journal::deleted(int id)
{
    std::lock_guard lock(m_mutex);
    ++deletions[id];
    m_changed.notify_all();
}

void Journal::stopRequested(int)
{
    std::lock_guard lock(m_mutex);
    ++stopRequests;
    m_changed.notify_all();
}

void Journal::note(const std::string &event)
{
    std::lock_guard lock(m_mutex);
    events.push_back(event);
    m_changed.notify_all();
}

// The release is remembered, so it also works when it comes before the task has reached its gate.
void Journal::release(int id)
{
    std::lock_guard lock(m_mutex);
    m_released.insert(id);
    m_changed.notify_all();
}

void Journal::releaseAll()
{
    std::lock_guard lock(m_mutex);
    m_allReleased = true;
    m_changed.notify_all();
}

bool Journal::waitForRelease(int id)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, kWaitLimit,
                              [&] { return m_allReleased || m_released.count(id) != 0; });
}

// The predicate runs with the mutex held. It may read the fields, but calling a journal method
// that locks would lock the same non-recursive mutex again.
bool Journal::waitUntil(const std::function<bool(const Journal &)> &predicate)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, kWaitLimit, [&] { return predicate(*this); });
}

ProbeTask::ProbeTask(Journal &journal, int id, Gate gate, std::function<void(ProbeTask &)> body)
    : RootMonitor(QByteArray()), m_journal(journal), m_id(id), m_gate(gate), m_body(std::move(body))
{
}

ProbeTask::~ProbeTask()
{
    m_journal.deleted(m_id);
}

// The body runs before the gate, so a held task has done its work by the time it waits. The result
// of the wait is ignored: a task nobody releases still finishes after the limit.
void ProbeTask::run()
{
    m_journal.started(m_id, vk::platform::currentThreadId());
    if (m_body)
        m_body(*this);
    if (m_gate == Gate::Held)
        m_journal.waitForRelease(m_id);
    m_journal.finished(m_id);
}

void ProbeTask::requestStop()
{
    m_journal.stopRequested(m_id);
}

QByteArray ProbeTask::statusText()
{
    return "probe " + QByteArray::number(m_id);
}

// The thread fields stay at 0 and false, so any other value in a worker's record must have come
// from the worker.
IInfo *ProbeTask::describe()
{
    return new DefaultInfo("probe", m_id, m_id, true, 0, false);
}

namespace {
// One value serves all FakeClock objects, so two of them alive at once would overwrite each other.
// It is atomic because the clock can be read from other threads.
std::atomic<qint64> fakeNow{0};
qint64 readFakeClock()
{
    return fakeNow.load();
}
} // namespace

FakeClock::FakeClock(qint64 now)
{
    // The value is set before the source is installed, so no reader gets the previous one.
    fakeNow = now;
    vk::platform::setTimeSource(&readFakeClock);
}

FakeClock::~FakeClock()
{
    vk::platform::setTimeSource(nullptr);
}

void FakeClock::set(qint64 now)
{
    fakeNow = now;
}

bool pollUntil(const std::function<bool()> &condition)
{
    // The deadline uses the steady clock, which neither FakeClock nor a change of the system time
    // affects.
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace taskprobes
