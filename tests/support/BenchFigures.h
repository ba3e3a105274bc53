#pragma once
// The figures the benchmarks print: the CPU time of the calling thread, the median
// and the least of a run's rounds, the process's resident memory, the machine's load,
// and the rows of the one table scripts/bench.sh gathers from every benchmark.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QPair>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <thread>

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

// Peak and current resident memory in MiB, from the kernel.
inline QPair<double, double> Memory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    double peak = 0;
    double now = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts.at(0) == "VmHWM:")
                peak = parts.at(1).toDouble() / 1024.0;
            if (parts.size() >= 2 && parts.at(0) == "VmRSS:")
                now = parts.at(1).toDouble() / 1024.0;
        }
    }
    return qMakePair(peak, now);
}

inline double PeakMiB()
{
    return Memory().first;
}

// The wall and thread CPU times of a pass's rounds, in ms.
struct StTimes {
    QList<double> wall;
    QList<double> cpu;
};

template <typename Pass>
void Time(StTimes &times, const Pass &pass)
{
    QElapsedTimer wall;
    wall.start();
    const double cpu = ThreadCpuMs();
    pass();
    times.cpu.append(ThreadCpuMs() - cpu);
    times.wall.append(static_cast<double>(wall.nsecsElapsed()) / 1e6);
}

// The machine's load average over the last minute and its cores, as one text.
inline QByteArray Load()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    QByteArray minute = "?";
    if (file.open(QIODevice::ReadOnly))
        minute = file.readAll().split(' ').value(0, "?");
    return minute + " on " + QByteArray::number(std::thread::hardware_concurrency()) + " cores";
}

// One row of the table: what was measured, its figure and the reference measured
// beside it in the same run, in one unit; the ratio is figure / reference. Also
// says the machine's load, as every figure depends on it. The verdict column says
// whether a goal row meets its goal; a row beside a plain reference has none ("-").
inline void PrintRow(const char *what, double figure, double reference, const char *unit, const char *verdict)
{
    const double ratio = reference != 0 ? figure / reference : 0.0;
    std::printf("table\t%s\t%.4g %s\t%.4g %s\t%.2f\t%s\t%s\n", what, figure, unit, reference, unit, ratio,
                Load().constData(), verdict);
    std::fflush(stdout);
}

inline void TableRow(const char *what, double figure, double reference, const char *unit)
{
    PrintRow(what, figure, reference, unit, "-");
}

// A row whose reference is a goal: the figure meets it when it is at most the goal
// (or at least, for a figure where more is better). A figure that could not be
// measured (NaN) misses.
enum class Better { Lower, Higher };
inline bool GoalRow(const char *what, double figure, double goal, const char *unit, Better better = Better::Lower)
{
    const bool meets = figure == figure && (better == Better::Lower ? figure <= goal : figure >= goal);
    PrintRow(what, figure, goal, unit, meets ? "meets" : "MISSES");
    return meets;
}

// Megabytes (10^6 bytes), the unit some goals are given in, as MiB.
constexpr double MbAsMiB(double megabytes)
{
    return megabytes * 1e6 / (1024.0 * 1024.0);
}

} // namespace BenchFigures
