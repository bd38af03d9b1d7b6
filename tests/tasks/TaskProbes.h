#pragma once
// Probes for the task layer: a journal that records what tasks did and lets the test wait for it,
// a task that reports to the journal and can be held at a gate, and a settable clock.
#include "gleanshot/tasks/RootMonitor.h"

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace taskprobes {

// Every wait in the suite gives up after this long; a test that needs it has failed.
inline constexpr std::chrono::seconds kWaitLimit{20};

class Journal
{
public:
    void started(int id, quint32 threadId);
    void finished(int id);
    void deleted(int id);
    void stopRequested(int id);
    void note(const std::string &event);

    // Opens the gate of one held task, or of every held task.
    void release(int id);
    void releaseAll();
    // Called by a held task: returns once its gate is open (or the wait limit has passed).
    bool waitForRelease(int id);

    // Waits, bounded, until the predicate holds over the journal; answers whether it did.
    bool waitUntil(const std::function<bool(const Journal &)> &predicate);

    // Read these only inside waitUntil or once the tasks have settled.
    std::vector<int> startOrder;
    std::vector<int> finishOrder;
    std::map<int, int> runs;
    std::map<int, int> deletions;
    std::map<int, quint32> threadOf;
    std::vector<std::string> events;
    int stopRequests = 0;
    int running = 0;

    size_t deletedCount() const { return deletions.size(); }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<int> m_released;
    bool m_allReleased = false;
};

// An auto-delete task that reports to a journal. A held task waits at its gate in run(); a body,
// when given, runs inside run() on the worker's thread.
class ProbeTask : public RootMonitor
{
public:
    enum class Gate { Open, Held };

    ProbeTask(Journal &journal, int id, Gate gate = Gate::Open,
              std::function<void(ProbeTask &)> body = {});
    ~ProbeTask() override;

    void run() override;
    bool isAutoDelete() override { return m_autoDelete; }
    void requestStop() override;
    QByteArray statusText() override;
    IInfo *describe() override;

    int id() const { return m_id; }
    void setAutoDelete(bool value) { m_autoDelete = value; }

private:
    Journal &m_journal;
    const int m_id;
    const Gate m_gate;
    std::function<void(ProbeTask &)> m_body;
    bool m_autoDelete = true;
};

// While alive, the clock reads the value last set; creation times can be chosen this way.
class FakeClock
{
public:
    explicit FakeClock(qint64 now);
    ~FakeClock();
    void set(qint64 now);
};

// Waits, bounded, for a condition that no journal reports (polling every millisecond).
bool pollUntil(const std::function<bool()> &condition);

} // namespace taskprobes
