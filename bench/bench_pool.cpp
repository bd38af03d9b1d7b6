// Throughput of the thread pool against five plain threads that take the same tasks from a
// mutex-guarded queue: 100,000 trivial tasks, and 2,000 tasks that each sleep 1 ms. The two take
// turns in every round, so a busy machine slows both alike; the best round of each counts, and the
// load average is printed with the figures. Target: the pool at least 0.9 of the plain threads.
#include "LoadAverage.h"
#include "gleanshot/tasks/IInfo.h"
#include "gleanshot/tasks/RootMonitor.h"
#include "gleanshot/tasks/ThreadPool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWorkers = 5;
constexpr int kRounds = 7;

using Clock = std::chrono::steady_clock;

// Counts finished tasks and wakes the measuring thread when the last one is done.
class Completion
{
public:
    explicit Completion(int expected) : expected(expected) {}
    void taskDone()
    {
        std::lock_guard lock(mutex);
        if (++done == expected)
            allDone.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex);
        allDone.wait(lock, [this] { return done == expected; });
    }

private:
    std::mutex mutex;
    std::condition_variable allDone;
    const int expected;
    int done = 0;
};

class BenchTask : public RootMonitor
{
public:
    BenchTask(Completion &completion, bool sleeps)
        : RootMonitor(QByteArray()), completion(completion), sleeps(sleeps)
    {
    }
    void run() override
    {
        if (sleeps)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        completion.taskDone();
    }
    bool isAutoDelete() override { return true; }
    IInfo *describe() override { return nullptr; }

private:
    Completion &completion;
    const bool sleeps;
};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double poolSeconds(int tasks, bool sleeps)
{
    Completion completion(tasks);
    ThreadPool pool(kWorkers, static_cast<quint32>(tasks + kWorkers));
    const auto start = Clock::now();
    for (int i = 0; i < tasks; ++i)
        pool.addTask(new BenchTask(completion, sleeps));
    completion.wait();
    return secondsSince(start);
}

// Five threads that wait for work on a condition variable and end when the queue is closed.
double plainThreadsSeconds(int tasks, bool sleeps)
{
    Completion completion(tasks);
    std::mutex mutex;
    std::condition_variable workArrived;
    std::deque<IMonitor *> queue;
    bool closed = false;
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kWorkers; ++t) {
        threads.emplace_back([&] {
            for (;;) {
                IMonitor *task;
                {
                    std::unique_lock lock(mutex);
                    workArrived.wait(lock, [&] { return closed || !queue.empty(); });
                    if (queue.empty())
                        return;
                    task = queue.front();
                    queue.pop_front();
                }
                task->run();
                delete task;
            }
        });
    }
    for (int i = 0; i < tasks; ++i) {
        auto *task = new BenchTask(completion, sleeps);
        std::lock_guard lock(mutex);
        queue.push_back(task);
        workArrived.notify_one();
    }
    completion.wait();
    const double seconds = secondsSince(start);
    {
        std::lock_guard lock(mutex);
        closed = true;
        workArrived.notify_all();
    }
    for (std::thread &thread : threads)
        thread.join();
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Best rate of each side, the ratio of the two, and the median of the rounds' own ratios (each
// round runs both sides back to back, so its ratio is least touched by a load that comes and goes).
void compare(const char *label, int tasks, bool sleeps)
{
    double bestPool = 1e9;
    double bestPlain = 1e9;
    std::vector<double> roundRatios;
    for (int round = 0; round < kRounds; ++round) {
        const double pool = poolSeconds(tasks, sleeps);
        const double plain = plainThreadsSeconds(tasks, sleeps);
        bestPool = std::min(bestPool, pool);
        bestPlain = std::min(bestPlain, plain);
        roundRatios.push_back(plain / pool);
    }
    const double poolRate = tasks / bestPool;
    const double plainRate = tasks / bestPlain;
    std::printf("%-22s pool %10.0f tasks/s   plain threads %10.0f tasks/s   ratio %.3f   median of rounds %.3f\n",
                label, poolRate, plainRate, poolRate / plainRate, median(roundRatios));
}

} // namespace

int main(int argc, char **argv)
{
    // "--only pool|plain": one round of the trivial tasks on one side, for a profiler or strace.
    if (argc == 3 && std::string(argv[1]) == "--only") {
        const bool pool = std::string(argv[2]) == "pool";
        const double seconds = pool ? poolSeconds(100000, false) : plainThreadsSeconds(100000, false);
        std::printf("%s: %.0f tasks/s\n", argv[2], 100000 / seconds);
        return 0;
    }
    std::printf("%d workers, best of %d rounds each, load average %s\n", kWorkers, kRounds, gleanshot::bench::loadAverage().c_str());
    compare("100000 trivial tasks", 100000, false);
    compare("2000 tasks of 1 ms", 2000, true);
    std::printf("target: trivial tasks ratio at least 0.9\n");
    return 0;
}
