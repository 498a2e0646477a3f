#pragma once
// A console reporter that also keeps each benchmark's time per iteration, so a bench
// binary can print its ratios against references measured in the same run. With
// repetitions the median is kept, so a moment of other work on the machine does not
// decide a ratio.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace nimbaro_bench {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> ns_per_iteration;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (single || median) {
                ns_per_iteration[r.run_name.function_name] =
                    r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            }
        }
    }
};

// Runs the benchmarks the command line selects and gives each one's time per iteration.
inline std::map<std::string, double> run_benchmarks(int* argc, char** argv) {
    benchmark::Initialize(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.ns_per_iteration;
}

}  // namespace nimbaro_bench
