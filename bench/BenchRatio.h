// Shared by the benchmarks: a reporter that keeps each benchmark's fastest time per
// iteration, so that ratios weigh other work on the machine as little as possible.
#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                const std::string name = r.run_name.function_name;
                const double t = r.GetAdjustedRealTime();
                if (times.count(name) == 0 || t < times[name]) {
                    times[name] = t;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The fastest time of the benchmark whose name begins with `prefix`; 0 when none ran.
    double TimeOf(const std::string &prefix) const
    {
        for (const auto &[name, time] : times) {
            if (name.rfind(prefix, 0) == 0) {
                return time;
            }
        }
        return 0.0;
    }
    std::map<std::string, double> times;
};
