// Calls onto the interface thread: run at once there, carried over and waited for from workers,
// and dropped (the caller released) when the context goes before the call can run.
#include "veneerkit/platform/Threading.h"
#include "veneerkit/platform/UiThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using vk::platform::callOnUiThread;

// Keeps the interface thread's events flowing until `finished` is set (bounded).
bool pumpUntil(const std::atomic<bool> &finished)
{
    for (QDeadlineTimer deadline(10000); !deadline.hasExpired();) {
        if (finished.load())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return finished.load();
}

TEST(UiThread, OnTheInterfaceThreadTheCallRunsAtOnce)
{
    EXPECT_TRUE(vk::platform::isUiThread());
    int runs = 0;
    EXPECT_TRUE(callOnUiThread(nullptr, [&runs] { ++runs; }));
    EXPECT_EQ(runs, 1);
}

TEST(UiThread, FromAWorkerTheCallRunsOnTheInterfaceThreadAndIsWaitedFor)
{
    const quint32 uiThread = vk::platform::currentThreadId();
    QObject context;
    std::atomic<bool> finished{false};
    quint32 ranOn = 0;
    int valueSeenAfterReturn = 0;
    bool ran = false;
    bool workerIsUiThread = true;
    std::thread worker([&] {
        workerIsUiThread = vk::platform::isUiThread();
        int value = 0;
        ran = callOnUiThread(&context, [&] {
            ranOn = vk::platform::currentThreadId();
            value = 42;
        });
        valueSeenAfterReturn = value; // written by the call: the caller waited for it
        finished = true;
    });
    ASSERT_TRUE(pumpUntil(finished));
    worker.join();
    EXPECT_FALSE(workerIsUiThread);
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, uiThread);
    EXPECT_EQ(valueSeenAfterReturn, 42);
}

TEST(UiThread, ACallWhoseContextGoesFirstIsDroppedAndTheCallerReleased)
{
    auto *context = new QObject;
    std::atomic<bool> finished{false};
    std::atomic<bool> ran{true};
    int runs = 0;
    std::thread worker([&] {
        ran = callOnUiThread(context, [&runs] { ++runs; });
        finished = true;
    });
    // No events are processed meanwhile, so the call stays queued until its context is deleted.
    QThread::msleep(100);
    delete context;
    EXPECT_TRUE(pumpUntil(finished));
    worker.join();
    EXPECT_TRUE(finished.load());
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(runs, 0);
}

} // namespace
