// Shared by the benchmarks: a reporter that keeps each benchmark's fastest time per
// iteration, so that ratios weigh other work on the machine as little as possible, and the
// row each ratio gives the table of scripts/bench.
#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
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

// One row of the table that scripts/bench ends with, printed on a line of its own as
// "@tabela<TAB>what<TAB>ratio<TAB>target<TAB>met" (scripts/bench puts the program's name before
// `oQue`). `alvo` is the target as the table shows it ("<= 2x"; empty: the ratio has none);
// `atingido` whether it holds; `ms`, when above 0, the measured time a target also names. A ratio
// of 0 or less was not measured: it meets nothing.
// Answers whether the ratio was measured and meets its target, if it has one.
inline bool LinhaTabela(const char *oQue, double razao, const char *alvo = "", bool atingido = true, double ms = 0)
{
    const bool medido = razao > 0;
    const bool temAlvo = alvo && *alvo;
    const bool ok = medido && (!temAlvo || atingido);
    char texto[48];
    if (medido && ms > 0) {
        std::snprintf(texto, sizeof texto, "%.2fx (%.1f ms)", razao, ms);
    } else if (medido) {
        std::snprintf(texto, sizeof texto, "%.2fx", razao);
    } else {
        std::snprintf(texto, sizeof texto, "n/a");
    }
    std::printf("@tabela\t%s\t%s\t%s\t%s\n", oQue, texto, temAlvo ? alvo : "none",
                !temAlvo ? (medido ? "-" : "no") : ok ? "yes" : "no");
    std::fflush(stdout);
    return ok;
}
