#pragma once
// The figures the benchmarks print: the CPU time of the calling thread, and the
// median and the least of a run's rounds.

#include <algorithm>
#include <ctime>

namespace BenchFigures {

// The CPU time of this thread in ms: what a pass costs on one core, whatever else
// the machine is doing meanwhile.
inline double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Any container of doubles (QList, std::vector); 0 for none.
template <typename Values>
double Median(Values values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The fastest round: on a machine busy with other work, the closest to the pass's own cost.
template <typename Values>
double Least(const Values &values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

} // namespace BenchFigures
