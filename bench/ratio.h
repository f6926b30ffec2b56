// What every benchmark program here shares: default flags, and a reporter
// that prints, after the usual table, ratios of one benchmark's time to a
// baseline's measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// benchmark::Initialize with `defaults` placed before the command line's own
// flags, so that the same flags given on the command line win. False when a
// flag is not understood. A relative --benchmark_out names a file in the
// folder the program was started in: the programs work in folders of their
// own, which they remove at the end, and the library opens the file only
// once it runs the benchmarks.
inline bool initializeBenchmarks(int argc, char** argv, std::initializer_list<const char*> defaults)
{
    static std::vector<std::string> storage;
    storage.assign(defaults.begin(), defaults.end());
    const std::string out = "--benchmark_out=";
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (flag.rfind(out, 0) == 0 && flag.size() > out.size())
            flag = out + std::filesystem::absolute(flag.substr(out.size())).string();
        storage.push_back(std::move(flag));
    }
    std::vector<char*> args{argv[0]};
    for (std::string& flag : storage)
        args.push_back(flag.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

// The console table as usual, keeping each benchmark's wall-clock time per
// iteration by its full name ("Scan/10000/real_time"): with repetitions, the
// median, which comes after the repetitions and takes their place.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || run.iterations <= 0 || (run.run_type != Run::RT_Iteration && !median))
                continue;
            seconds_[run.run_name.str()] = run.real_accumulated_time / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio(const char* what, const std::string& measured, const std::string& baseline) const
    {
        const auto m = seconds_.find(measured), b = seconds_.find(baseline);
        if (m == seconds_.end() || b == seconds_.end() || b->second <= 0)
            return;
        std::printf("%s: %.2f (%s / %s)\n", what, m->second / b->second, measured.c_str(), baseline.c_str());
    }

private:
    std::map<std::string, double> seconds_;
};
