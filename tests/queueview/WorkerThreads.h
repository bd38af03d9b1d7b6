#pragma once
// Runs a body on worker threads while the interface thread keeps processing events (the workers
// may be waiting for calls onto it), then joins them. Bounded: fails the test after `timeoutMs`.
#include "support/EventWait.h"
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

using gstest::waitUntil;
