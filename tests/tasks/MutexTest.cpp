#include "gleanshot/tasks/DefaultMutex.h"
#include "veneerkit/platform/Threading.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The holder may take the mutex again without blocking; another thread gets it only once the holder has released it as often as it took it:
// it must see the value written between the first and the second release.
TEST(DefaultMutex, OtherThreadWaitsUntilEveryLockIsReleased)
{
    DefaultMutex mutex;
    int stage = 0; // guarded by mutex
    std::atomic<bool> aboutToLock{false};
    int seenStage = -1;

    mutex.lock();
    mutex.lock();
    std::thread other([&] {
        aboutToLock = true;
        mutex.lock();
        seenStage = stage;
        mutex.unlock();
    });
    while (!aboutToLock)
        std::this_thread::yield();
    stage = 1;
    mutex.unlock();
    stage = 2;
    mutex.unlock();
    other.join();
    EXPECT_EQ(seenStage, 2);
}

TEST(DefaultMutex, NestedLockingExcludesOtherThreads)
{
    DefaultMutex mutex;
    long counter = 0; // guarded by mutex
    constexpr int kThreads = 4;
    constexpr int kRounds = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                DefaultMutexLocker outer(mutex);
                DefaultMutexLocker inner(mutex);
                const long read = counter;
                counter = read + 1;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(counter, long(kThreads) * kRounds);
}

TEST(DefaultMutexDeathTest, AMutexThatCannotBeCreatedEndsTheProgramWithAMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            vk::platform::failNextMutexCreations(1);
            DefaultMutex mutex;
        },
        "cannot create a mutex");
}

} // namespace
