#pragma once
// Runs a body on worker threads while the interface thread keeps processing events (the workers
// may be waiting for calls onto it), then joins them. Bounded: fails the test after `timeoutMs`.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// `body(n)` runs on worker n; `whileWaiting` runs on the interface thread between event passes.
inline void runOnWorkers(int workers, const std::function<void(int)> &body,
                         const std::function<void()> &whileWaiting = {}, int timeoutMs = 60000)
{
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int n = 0; n < workers; ++n)
        threads.emplace_back([&, n] {
            body(n);
            ++finished;
        });
    QElapsedTimer clock;
    clock.start();
    while (finished.load() < workers && clock.elapsed() < timeoutMs) {
        if (whileWaiting)
            whileWaiting();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_EQ(finished.load(), workers) << "workers did not finish in time";
    for (std::thread &thread : threads)
        thread.join();
}

// Processes events until `condition` holds (true) or `timeoutMs` has passed (false): what other
// threads changed reaches the widgets on a timer of the interface thread.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
