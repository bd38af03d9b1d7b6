#pragma once
// The machine's load while a benchmark runs, printed with its figures: the benchmarks run on
// shared machines, where a ratio means little without it.
#include <fstream>
#include <string>

namespace gleanshot::bench {

// The first three fields of /proc/loadavg (1, 5 and 15 minutes), or "unknown".
inline std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    if (!(file >> one >> five >> fifteen))
        return "unknown";
    return one + " " + five + " " + fifteen;
}

} // namespace gleanshot::bench
