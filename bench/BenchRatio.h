// Shared by the benchmarks: a reporter that keeps each benchmark's fastest and median time per
// iteration over its repetitions, with the host's load when they were measured, and the row each
// ratio gives the table of scripts/bench. The fastest runs weigh other work on the machine as
// little as possible; the median and the load say how much that other work weighed.
#pragma once

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

// The host's 1-minute load average (/proc/loadavg) and its online cores; a load below 0 when it
// could not be read.
struct TCargaHost
{
    double carga = -1;
    int nucleos = 0;
};

inline TCargaHost CargaHost()
{
    TCargaHost c;
    c.nucleos = int(sysconf(_SC_NPROCESSORS_ONLN));
    if (std::FILE *f = std::fopen("/proc/loadavg", "r")) {
        double um = 0;
        if (std::fscanf(f, "%lf", &um) == 1) {
            c.carga = um;
        }
        std::fclose(f);
    }
    return c;
}

// The higher of two loads (the one that weighed more on a ratio).
inline TCargaHost MaiorCarga(const TCargaHost &a, const TCargaHost &b)
{
    return a.carga >= b.carga ? a : b;
}

// A ratio as the table shows it: of the fastest runs, of the median runs (0: not measured), and
// the host's load while its two sides ran.
struct TRazao
{
    double rapida = 0;
    double mediana = 0;
    TCargaHost carga;
};

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() { Atual() = this; }
    ~RatioReporter() override
    {
        if (Atual() == this) {
            Atual() = nullptr;
        }
    }
    RatioReporter(const RatioReporter &) = delete;
    RatioReporter &operator=(const RatioReporter &) = delete;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Called once a benchmark's repetitions are done: the load then is the load they ran under.
        const TCargaHost agora = CargaHost();
        for (const Run &r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                const std::string name = r.run_name.function_name;
                const double t = r.GetAdjustedRealTime();
                if (times.count(name) == 0 || t < times[name]) {
                    times[name] = t;
                }
                repeticoes[name].push_back(t);
                cargas[name] = cargas.count(name) ? MaiorCarga(cargas[name], agora) : agora;
                CargaMedida() = CargaMedida().carga < 0 ? agora : MaiorCarga(CargaMedida(), agora);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The fastest time of the benchmark whose name begins with `prefix`; 0 when none ran.
    double TimeOf(const std::string &prefix) const { return Valor(times, prefix); }
    // The median over the repetitions of the benchmark whose name begins with `prefix`; 0 when
    // none ran.
    double MedianOf(const std::string &prefix) const
    {
        const auto it = Achar(repeticoes, prefix);
        return it == repeticoes.end() ? 0.0 : Mediana(it->second);
    }
    // `medido` over `piso`, of the fastest and of the median runs, with the higher load of the two.
    TRazao Razao(const std::string &medido, const std::string &piso) const
    {
        TRazao r;
        const double a = TimeOf(medido), b = TimeOf(piso), ma = MedianOf(medido), mb = MedianOf(piso);
        r.rapida = a > 0 && b > 0 ? a / b : 0;
        r.mediana = ma > 0 && mb > 0 ? ma / mb : 0;
        const auto ca = Achar(cargas, medido), cb = Achar(cargas, piso);
        if (ca != cargas.end() && cb != cargas.end()) {
            r.carga = MaiorCarga(ca->second, cb->second);
        }
        return r;
    }
    // The ratio of two benchmarks' fastest times that is exactly `razao` (it was made of them),
    // with their medians and load; only the fastest one when no two give it.
    TRazao RazaoDe(double razao) const
    {
        if (razao > 0) {
            for (const auto &[a, ta] : times) {
                for (const auto &[b, tb] : times) {
                    if (a != b && tb > 0 && ta / tb == razao) {
                        return Razao(a, b);
                    }
                }
            }
        }
        TRazao r;
        r.rapida = razao;
        return r;
    }

    static double Mediana(std::vector<double> v)
    {
        if (v.empty()) {
            return 0.0;
        }
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    // The reporter of this program's runs, if one is alive.
    static RatioReporter *&Atual()
    {
        static RatioReporter *r = nullptr;
        return r;
    }
    // The highest load any benchmark of this program ran under (below 0: none ran yet).
    static TCargaHost &CargaMedida()
    {
        static TCargaHost c;
        return c;
    }

    std::map<std::string, double> times;
    std::map<std::string, std::vector<double>> repeticoes;
    std::map<std::string, TCargaHost> cargas;

private:
    template <class M> static typename M::const_iterator Achar(const M &m, const std::string &prefix)
    {
        for (auto it = m.begin(); it != m.end(); ++it) {
            if (it->first.rfind(prefix, 0) == 0) {
                return it;
            }
        }
        return m.end();
    }
    static double Valor(const std::map<std::string, double> &m, const std::string &prefix)
    {
        const auto it = Achar(m, prefix);
        return it == m.end() ? 0.0 : it->second;
    }
};

// One row of the table that scripts/bench ends with, printed on a line of its own as
// "@tabela<TAB>what<TAB>fastest<TAB>median<TAB>load<TAB>target<TAB>met" (scripts/bench puts the
// program's name before `oQue`): the ratio of the fastest runs, the ratio of the median runs
// ("n/a" when the row has none), the host's 1-minute load over its cores while the sides ran
// ("3.10/16"). `alvo` is the target as the table shows it ("<= 2x"; empty: the ratio has none);
// `atingido` whether it holds; `ms`, when above 0, the measured time a target also names. A
// ratio of 0 or less was not measured: it meets nothing.
// Answers whether the ratio was measured and meets its target, if it has one.
inline bool LinhaTabela(const char *oQue, const TRazao &razao, const char *alvo = "", bool atingido = true,
                        double ms = 0)
{
    const bool medido = razao.rapida > 0;
    const bool temAlvo = alvo && *alvo;
    const bool ok = medido && (!temAlvo || atingido);
    char texto[48];
    if (medido && ms > 0) {
        std::snprintf(texto, sizeof texto, "%.2fx (%.1f ms)", razao.rapida, ms);
    } else if (medido) {
        std::snprintf(texto, sizeof texto, "%.2fx", razao.rapida);
    } else {
        std::snprintf(texto, sizeof texto, "n/a");
    }
    char mediana[24];
    if (medido && razao.mediana > 0) {
        std::snprintf(mediana, sizeof mediana, "%.2fx", razao.mediana);
    } else {
        std::snprintf(mediana, sizeof mediana, "n/a");
    }
    // Without the sides' own load, the highest this program's runs saw, or the load now.
    TCargaHost carga = razao.carga;
    if (carga.carga < 0) {
        carga = RatioReporter::CargaMedida().carga >= 0 ? RatioReporter::CargaMedida() : CargaHost();
    }
    char cargaTexto[32];
    if (carga.carga >= 0) {
        std::snprintf(cargaTexto, sizeof cargaTexto, "%.2f/%d", carga.carga, carga.nucleos);
    } else {
        std::snprintf(cargaTexto, sizeof cargaTexto, "n/a");
    }
    std::printf("@tabela\t%s\t%s\t%s\t%s\t%s\t%s\n", oQue, texto, mediana, cargaTexto, temAlvo ? alvo : "none",
                !temAlvo ? (medido ? "-" : "no") : ok ? "yes" : "no");
    std::fflush(stdout);
    return ok;
}

// A ratio given as a number: when it is two benchmarks' fastest times of this program's reporter,
// their median ratio and load go beside it.
inline bool LinhaTabela(const char *oQue, double razao, const char *alvo = "", bool atingido = true, double ms = 0)
{
    TRazao r;
    if (const RatioReporter *rep = RatioReporter::Atual()) {
        r = rep->RazaoDe(razao);
    } else {
        r.rapida = razao;
    }
    return LinhaTabela(oQue, r, alvo, atingido, ms);
}
