#include "TaskProbes.h"

#include "gleanshot/tasks/DefaultInfo.h"
#include "veneerkit/platform/Threading.h"

#include <atomic>
#include <thread>

namespace taskprobes {

void Journal::started(int id, quint32 threadId)
{
    std::lock_guard lock(mutex);
    startOrder.push_back(id);
    ++runs[id];
    threadOf[id] = threadId;
    ++running;
    events.push_back("started " + std::to_string(id));
    changed.notify_all();
}

void Journal::finished(int id)
{
    std::lock_guard lock(mutex);
    finishOrder.push_back(id);
    --running;
    events.push_back("finished " + std::to_string(id));
    changed.notify_all();
}

void Journal::deleted(int id)
{
    std::lock_guard lock(mutex);
    ++deletions[id];
    changed.notify_all();
}

void Journal::stopRequested(int)
{
    std::lock_guard lock(mutex);
    ++stopRequests;
    changed.notify_all();
}

void Journal::note(const std::string &event)
{
    std::lock_guard lock(mutex);
    events.push_back(event);
    changed.notify_all();
}

void Journal::release(int id)
{
    std::lock_guard lock(mutex);
    released.insert(id);
    changed.notify_all();
}

void Journal::releaseAll()
{
    std::lock_guard lock(mutex);
    allReleased = true;
    changed.notify_all();
}

bool Journal::waitForRelease(int id)
{
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kWaitLimit,
                            [&] { return allReleased || released.count(id) != 0; });
}

bool Journal::waitUntil(const std::function<bool(const Journal &)> &predicate)
{
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kWaitLimit, [&] { return predicate(*this); });
}

ProbeTask::ProbeTask(Journal &journal, int id, Gate gate, std::function<void(ProbeTask &)> body)
    : RootMonitor(QByteArray()), journal(journal), idValue(id), gate(gate), body(std::move(body))
{
}

ProbeTask::~ProbeTask()
{
    journal.deleted(idValue);
}

void ProbeTask::run()
{
    journal.started(idValue, vk::platform::currentThreadId());
    if (body)
        body(*this);
    if (gate == Gate::Held)
        journal.waitForRelease(idValue);
    journal.finished(idValue);
}

void ProbeTask::requestStop()
{
    journal.stopRequested(idValue);
}

QByteArray ProbeTask::statusText()
{
    return "probe " + QByteArray::number(idValue);
}

IInfo *ProbeTask::describe()
{
    return new DefaultInfo("probe", idValue, idValue, true, 0, false);
}

namespace {
std::atomic<qint64> fakeNow{0};
qint64 readFakeClock()
{
    return fakeNow.load();
}
} // namespace

FakeClock::FakeClock(qint64 now)
{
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
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace taskprobes
