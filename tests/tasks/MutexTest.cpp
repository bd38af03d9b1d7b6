#include "TaskProbes.h"

#include "gleanshot/tasks/DefaultMutex.h"
#include "veneerkit/platform/Threading.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <vector>

namespace {

// Whether the thread of this process with the given kernel identifier sits in the kernel waiting
// for a lock (a futex wait), as the system reports it for that thread.
bool waitsOnALock(quint32 threadId)
{
    std::ifstream syscall("/proc/self/task/" + std::to_string(threadId) + "/syscall");
    std::string number;
    return syscall >> number && number == std::to_string(SYS_futex);
}

// A holder that took the mutex twice still holds it after one release: a thread that asks for it
// then has to wait, and gets it (seeing what the holder wrote last) only after the second release.
// The check waits for one of two events, the other thread getting the mutex or that thread
// blocking in the kernel, so a mutex that forgets the second hold fails it every time.
TEST(DefaultMutex, AHolderThatTookItTwiceKeepsItAfterOneRelease)
{
    DefaultMutex mutex;
    int stage = 0; // guarded by mutex
    std::atomic<quint32> waiterId{0};
    std::atomic<bool> waiterHasIt{false};
    int seenStage = -1;

    mutex.lock();
    mutex.lock();
    stage = 1;
    mutex.unlock();
    std::thread waiter([&] {
        waiterId = vk::platform::currentThreadId();
        mutex.lock();
        waiterHasIt = true;
        seenStage = stage;
        mutex.unlock();
    });
    const bool settled = taskprobes::pollUntil(
        [&] { return waiterHasIt || (waiterId != 0 && waitsOnALock(waiterId)); });
    const bool waiterGotInEarly = waiterHasIt;
    stage = 2;
    mutex.unlock();
    waiter.join();

    EXPECT_TRUE(settled) << "the other thread neither got the mutex nor blocked on it";
    EXPECT_FALSE(waiterGotInEarly) << "one release of two let the other thread in";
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
