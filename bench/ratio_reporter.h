#pragma once

// Prints, after the usual table, each measured path against its baseline as
// the ratio of their medians over repeated runs, with the budget it must meet.
// The repetitions of all benchmarks run interleaved in random order, so that
// load from the rest of the machine falls on both sides of a ratio alike.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace bench {

struct Ratio {
    // Wall time, or the CPU time of the whole process for a path whose work
    // spreads over threads (benchmarks registered with MeasureProcessCPUTime),
    // which the load of the rest of the machine does not stretch.
    enum class Measure { real, cpu };

    std::string path;
    std::string baseline;
    double budget;
    Measure measure = Measure::real;
};

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Coloured only on a terminal, so that scripts can read the table.
    explicit RatioReporter(std::vector<Ratio> ratios)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular),
          m_ratios(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
                m_medians[run.run_name.function_name] = {run.GetAdjustedRealTime() / unit,
                                                         run.GetAdjustedCPUTime() / unit};
            }
        }
    }

    // Whether every ratio is within its budget.
    bool printRatios() const {
        bool within = true;
        std::printf("\n%-44s %-32s %8s %7s\n", "path (median)", "against", "ratio", "budget");
        for (const Ratio& ratio : m_ratios) {
            const auto path = m_medians.find(ratio.path);
            const auto baseline = m_medians.find(ratio.baseline);
            if (path == m_medians.end() || baseline == m_medians.end()) {
                continue;
            }
            const double value = ratio.measure == Ratio::Measure::cpu
                                     ? path->second.cpu / baseline->second.cpu
                                     : path->second.real / baseline->second.real;
            within = within && value <= ratio.budget;
            std::printf("%-44s %-32s %8.2f %7.2f%s%s\n", ratio.path.c_str(), ratio.baseline.c_str(),
                        value, ratio.budget,
                        ratio.measure == Ratio::Measure::cpu ? "  (CPU time)" : "",
                        value <= ratio.budget ? "" : "  over budget");
        }
        return within;
    }

  private:
    struct Times {
        double real = 0;
        double cpu = 0;
    };

    std::vector<Ratio> m_ratios;
    std::map<std::string, Times> m_medians;
};

// Runs the registered benchmarks, repeated and interleaved unless the command
// line says otherwise, and prints the ratios; fails when one is over its budget.
inline int runWithRatios(int argc, char** argv, std::vector<Ratio> ratios) {
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=15";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i) {
        repetitionsGiven =
            repetitionsGiven || std::string(argv[i]).starts_with("--benchmark_repetitions");
    }
    if (!repetitionsGiven) {
        args.insert(args.begin() + 1, {repetitions.data(), interleaving.data(), aggregates.data()});
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool within = reporter.printRatios();
    benchmark::Shutdown();
    return within ? 0 : 1;
}

}  // namespace bench
