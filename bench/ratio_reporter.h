// A console reporter that also keeps the time of every benchmark, so that a
// benchmark can be set against its reference of the same run once all have
// finished. Names are "<family>/<n>", n the units (objects, runs) one
// iteration handles. Header-only, for the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RATIO_REPORTER : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            seconds_[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // One line per n that both families ran: each one's time per unit, the
    // ratio, and how the measured time per unit grew against the smallest n
    // (1.0 all along means linear work).
    void PrintRatios(const char* measured, const char* reference, const char* unit) const {
        std::printf("\n%s against %s\n", measured, reference);
        std::printf("%10s %16s %16s %8s %8s\n", unit, "reference ns/1", "measured ns/1", "ratio", "growth");
        const std::string prefix = std::string(measured) + "/";
        double firstPerUnit = 0;
        for (const auto& [name, seconds] : ByUnits(prefix)) {
            auto ref = seconds_.find(std::string(reference) + "/" + name.second);
            if (ref == seconds_.end()) continue;
            const double n = name.first;
            const double perUnit = seconds / n * 1e9;
            const double refPerUnit = ref->second / n * 1e9;
            if (firstPerUnit == 0) firstPerUnit = perUnit;
            std::printf("%10.0f %16.1f %16.1f %8.2f %8.2f\n", n, refPerUnit, perUnit, seconds / ref->second,
                        perUnit / firstPerUnit);
        }
    }

private:
    using KEY = std::pair<double, std::string>;  // units, and the name's suffix

    // The family's runs in the order of their units, not of their names.
    std::map<KEY, double> ByUnits(const std::string& prefix) const {
        std::map<KEY, double> runs;
        for (const auto& [name, seconds] : seconds_) {
            if (name.compare(0, prefix.size(), prefix) != 0) continue;
            const std::string suffix = name.substr(prefix.size());
            runs[{std::stod(suffix), suffix}] = seconds;
        }
        return runs;
    }

    std::map<std::string, double> seconds_;
};

// The main of every benchmark here: the runs, then the comparisons asked for.
struct RATIO_PAIR {
    const char* measured;
    const char* reference;
    const char* unit;
};

inline int RunWithRatios(int argc, char** argv, const std::vector<RATIO_PAIR>& pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RATIO_REPORTER reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const RATIO_PAIR& pair : pairs) reporter.PrintRatios(pair.measured, pair.reference, pair.unit);
    benchmark::Shutdown();
    return 0;
}
