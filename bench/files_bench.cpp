// The plugin's two files, each against a baseline measured in the same run:
//   - saveSettings's write through a temporary file and a rename, against a
//     plain truncating rewrite of the same bytes;
//   - loadTrainingMaps on a 100,000-line file, against reading that file
//     whole into memory;
//   - a change the player asks for to that list (a move: two rows swapped),
//     made as the page makes it, the file read again first and compared
//     with the list, against the same change written without the read.
// The files live in a folder under the current directory, so the figures are
// those of the disk the program is started on. Disk timings wander with
// whatever else the machine does, so by default each benchmark runs ten
// times, interleaved with the others in random order, and the ratios printed
// after the table are of the medians of the wall-clock times (a save spends
// most of its time waiting for the disk, not on the processor).
#include "maps/map_choice.h"
#include "maps/settings_file.h"
#include "maps/settings_save_check.h"
#include "maps/training_file.h"

#include "bench/ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

std::filesystem::path g_folder;

std::filesystem::path settingsPath() { return g_folder / kSettingsFileName; }
std::filesystem::path trainingPath() { return g_folder / kTrainingFileName; }

const StoredSettings kSettings{true, false, true, false, 5, 2, 0};

void SaveSettingsSafe(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(writeSettingsFile(settingsPath(), kSettings));
}
BENCHMARK(SaveSettingsSafe)->UseRealTime();

// The page's save when the bytes did change: the check's stats come on top
// of the write.
void SaveSettingsChanged(benchmark::State& state)
{
    StoredSettings values = kSettings;
    SettingsOnDisk disk;
    for (auto _ : state) {
        values.workshopIndex ^= 1;
        benchmark::DoNotOptimize(saveSettingsIfChanged(disk, settingsPath(), values));
    }
}
BENCHMARK(SaveSettingsChanged)->UseRealTime();

void SaveSettingsTruncating(benchmark::State& state)
{
    const std::string text = formatSettings(kSettings);
    for (auto _ : state) {
        std::ofstream out(settingsPath(), std::ios::out | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        benchmark::DoNotOptimize(out.fail());
    }
}
BENCHMARK(SaveSettingsTruncating)->UseRealTime();

constexpr int kTrainingLines = 100000;

void LoadTrainingMaps(benchmark::State& state)
{
    for (auto _ : state) {
        loadTrainingMaps(trainingPath());
        benchmark::DoNotOptimize(trainingMaps.data());
    }
    state.counters["rows"] = static_cast<double>(trainingMaps.size());
}
BENCHMARK(LoadTrainingMaps)->Unit(benchmark::kMicrosecond)->UseRealTime();

void ReadTrainingFileWhole(benchmark::State& state)
{
    for (auto _ : state) {
        std::ifstream in(trainingPath(), std::ios::binary);
        std::string text(static_cast<std::size_t>(std::filesystem::file_size(trainingPath())), '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(ReadTrainingFileWhole)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The page's move on a 100,000-row list: the file read again and found to
// hold the list's rows (as it does unless edited by hand), then the swap
// written through the safe write. Against the same swap written alone, as
// a click cost when a file whose stamp had not moved was not read.
bool storeInTrainingFile(const MapList& rows) { return writeTrainingFile(trainingPath(), rows); }

void MoveReadingTheFileFirst(benchmark::State& state)
{
    loadTrainingMaps(trainingPath());
    for (auto _ : state) {
        MapList rows;
        bool changed = true;
        if (!rereadTrainingFile(trainingPath(), trainingMaps, rows, changed) || changed) {
            state.SkipWithError("the file does not hold the list");
            break;
        }
        benchmark::DoNotOptimize(swapTrainingPacks(0, 1, storeInTrainingFile));
    }
}
BENCHMARK(MoveReadingTheFileFirst)->Unit(benchmark::kMillisecond)->UseRealTime();

void MoveWrittenAlone(benchmark::State& state)
{
    loadTrainingMaps(trainingPath());
    for (auto _ : state)
        benchmark::DoNotOptimize(swapTrainingPacks(0, 1, storeInTrainingFile));
}
BENCHMARK(MoveWrittenAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (!initializeBenchmarks(argc, argv, {"--benchmark_repetitions=10",
                                           "--benchmark_enable_random_interleaving=true",
                                           "--benchmark_report_aggregates_only=true"}))
        return 1;

    g_folder = std::filesystem::absolute("files-bench-work");
    std::filesystem::remove_all(g_folder);
    std::filesystem::create_directories(g_folder);
    writeSettingsFile(settingsPath(), kSettings);
    MapList rows;
    for (int i = 0; i < kTrainingLines; ++i)
        rows.push_back({"A503-264C-A7EB-" + std::to_string(1000000 + i), "Training pack number " + std::to_string(i)});
    writeTrainingFile(trainingPath(), rows);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    reporter.printRatio("saveSettings, safe write against a truncating write", "SaveSettingsSafe/real_time",
                        "SaveSettingsTruncating/real_time");
    reporter.printRatio("saveSettings with changed bytes, against a truncating write", "SaveSettingsChanged/real_time",
                        "SaveSettingsTruncating/real_time");
    reporter.printRatio("loadTrainingMaps, 100,000 lines, against reading the file whole",
                        "LoadTrainingMaps/real_time", "ReadTrainingFileWhole/real_time");
    reporter.printRatio("a move on 100,000 lines, the file read first, against the move written alone",
                        "MoveReadingTheFileFirst/real_time", "MoveWrittenAlone/real_time");
    std::filesystem::remove_all(g_folder);
    return 0;
}
