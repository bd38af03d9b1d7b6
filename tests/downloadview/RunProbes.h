#pragma once
// The pieces the run tests share: an item processing that records every item it is given and can
// hold chosen items at a gate, and bounded waits that keep the interface thread's events flowing.
#include "support/EventWait.h"
#include "gleanshot/tasks/IItemProcessing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <chrono>
#include <ostream>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace downloadview_test {

using gstest::waitUntil;

struct ProcessedItem {
    int position;
    QString address;
    QString name;
    QString runDirectory;
};

class RecordingProcessing : public IItemProcessing
{
public:
    // Items at these positions wait at the gate until open() (bounded by 20 s).
    void holdPositions(std::set<int> positions) { m_held = std::move(positions); }
    // Every item takes this long.
    void setWorkMilliseconds(int ms) { m_workMs = ms; }

    void processItem(qint32 position, QString address, QString name, QString runDirectory) override
    {
        {
            std::unique_lock lock(m_mutex);
            ++m_started;
            m_changed.notify_all();
            if (m_held.count(position))
                m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_open; });
        }
        if (m_workMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_workMs));
        std::lock_guard lock(m_mutex);
        m_items.append({position, address, name, runDirectory});
        m_changed.notify_all();
    }

    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    int started() const
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }
    QList<ProcessedItem> items() const
    {
        std::lock_guard lock(m_mutex);
        return m_items;
    }
    QList<int> positions() const
    {
        QList<int> result;
        for (const ProcessedItem &item : items())
            result.append(item.position);
        return result;
    }
    bool waitForStarted(int count) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_started >= count; });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::set<int> m_held;
    bool m_open = false;
    int m_workMs = 0;
    int m_started = 0;
    QList<ProcessedItem> m_items;
};

} // namespace downloadview_test
