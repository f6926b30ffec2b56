// The mods-folder scan against `find DIR -name '*.upk'` on the same tree, for
// generated trees of 10,000 and 100,000 entries: folders of a few dozen
// entries, one file in twelve a map, and every fiftieth folder the top of a
// chain forty folders deep. The find figure includes starting the shell and
// the program, as a user's own walk from a script would.
// And what depth costs: a single chain of 1,000 and of 3,000 folders with one
// map at the bottom (ScanDeepChain), deeper than any path the system opens in
// one go. A walk whose cost grows linearly with depth gives a ratio near 3.
// And what a load costs besides its scan: onLoad with 100,000 maps (in 100
// folders of 1,000), the map last met chosen in the settings file by what it
// is, against the scan of the same folder alone (OnLoad100kMaps against
// Scan100kMaps): the chosen map is found among the rows as the load resolves it.
// The trees live in a folder under the current directory, so the figures are
// those of the disk the program is started on, with its caches warm. After
// the usual table the program prints one ratio per tree size; on a busy
// machine, --benchmark_repetitions=5 steadies them (medians are compared).
#include "maps/map_choice.h"
#include "maps/mods_folder.h"
#include "maps/settings_file.h"
#include "maps/workshop_scan.h"

#include "bench/plugin_page.h"
#include "bench/ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path g_work;

fs::path treeFolder(long entries) { return g_work / ("tree-" + std::to_string(entries)); }
fs::path chainFolder(long levels) { return g_work / ("chain-" + std::to_string(levels)); }

// `levels` folders named "d", each inside the last, and a map at the bottom;
// made from inside, level by level, since the whole path is too long to name.
void makeChain(const fs::path& top, long levels)
{
    const fs::path previous = fs::current_path();
    fs::create_directories(top);
    fs::current_path(top);
    for (long level = 0; level < levels; ++level) {
        fs::create_directory("d");
        fs::current_path("d");
    }
    std::ofstream("Arena.upk") << "x";
    fs::current_path(previous);
}

// rm removes what is too deep for std::filesystem to name.
void removeWork()
{
    const std::string command = "rm -rf '" + g_work.string() + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", g_work.c_str());
}

// Files and folders, breadth first, until `entries` exist below `top`.
void makeTree(const fs::path& top, long entries)
{
    static const char* const kOther[] = {".usf", ".txt", ".jpg", ".udk", ".UPK", ".upk.bak"};
    constexpr int kFilesPerFolder = 24, kFoldersPerFolder = 4, kChainDepth = 40;
    fs::create_directories(top);
    std::deque<fs::path> folders{top};
    long made = 0, fileNumber = 0, folderNumber = 0;
    const auto file = [&](const fs::path& folder) {
        const long n = fileNumber++;
        const std::string extension = n % 12 == 0 ? ".upk" : kOther[n % 6];
        std::ofstream(folder / ("file " + std::to_string(n) + extension)) << "x";
        ++made;
    };
    while (made < entries && !folders.empty()) {
        const fs::path folder = folders.front();
        folders.pop_front();
        for (int i = 0; i < kFilesPerFolder && made < entries; ++i)
            file(folder);
        for (int i = 0; i < kFoldersPerFolder && made < entries; ++i) {
            const fs::path sub = folder / ("folder " + std::to_string(folderNumber++));
            fs::create_directory(sub);
            ++made;
            folders.push_back(sub);
            if (folderNumber % 50 != 0)
                continue;
            fs::path chain = sub;
            for (int depth = 0; depth < kChainDepth && made + 2 <= entries; ++depth) {
                chain /= "deeper";
                fs::create_directory(chain);
                ++made;
                file(chain);
            }
        }
    }
}

void Scan(benchmark::State& state)
{
    const fs::path folder = treeFolder(state.range(0));
    for (auto _ : state) {
        scanWorkshopMaps(folder);
        benchmark::DoNotOptimize(workshopMaps.data());
    }
    state.counters["maps"] = static_cast<double>(workshopMaps.size());
}
BENCHMARK(Scan)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void Find(benchmark::State& state)
{
    const std::string command =
        "find '" + treeFolder(state.range(0)).string() + "' -name '*.upk' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("find failed");
}
BENCHMARK(Find)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void ScanDeepChain(benchmark::State& state)
{
    const fs::path folder = chainFolder(state.range(0));
    for (auto _ : state) {
        scanWorkshopMaps(folder);
        benchmark::DoNotOptimize(workshopMaps.data());
    }
    if (workshopMaps.size() != 1)
        state.SkipWithError("the map at the bottom was not found");
}
BENCHMARK(ScanDeepChain)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The folder a load starts in: the game's mods folder below it (relative
// here, modsFolder()) holds 100,000 maps, and the settings choose the last.
fs::path loadFolder() { return g_work / "load"; }

void makeLoadFolder()
{
    const fs::path mods = loadFolder() / modsFolder();
    for (int folder = 0; folder < 100; ++folder) {
        const fs::path inside = mods / ("folder " + std::to_string(folder));
        fs::create_directories(inside);
        for (int map = 0; map < 1000; ++map)
            std::ofstream(inside / ("Map " + std::to_string(folder * 1000 + map) + ".upk")) << "x";
    }
    scanWorkshopMaps(mods);
    StoredSettings settings;
    settings.loadWorkshop = true;
    settings.workshopIndex = static_cast<std::int32_t>(workshopMaps.size()) - 1;
    settings.workshop.stored = true;
    settings.workshop.index = settings.workshopIndex;
    settings.workshop.identity = workshopIdentity(workshopMaps.back().loadArg, mods);
    writeSettingsFile(loadFolder() / kSettingsFileName, settings);
    replaceWorkshopMaps({});
}

// Inside the load folder for as long as it lives.
class InLoadFolder {
public:
    InLoadFolder() : previous_(fs::current_path()) { fs::current_path(loadFolder()); }
    ~InLoadFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

void Scan100kMaps(benchmark::State& state)
{
    const InLoadFolder inside;
    for (auto _ : state) {
        scanWorkshopMaps(modsFolder());
        benchmark::DoNotOptimize(workshopMaps.data());
    }
    state.counters["maps"] = static_cast<double>(workshopMaps.size());
}
BENCHMARK(Scan100kMaps)->Unit(benchmark::kMillisecond)->UseRealTime();

void OnLoad100kMaps(benchmark::State& state)
{
    const InLoadFolder inside;
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto plugin = std::make_unique<HostedPlugin>();
            state.ResumeTiming();
            plugin->plugin->onLoad();
            state.PauseTiming();
            const Kestrune& k = *plugin->kestrune;
            if (k.workshopMissing || k.workshopIndex != static_cast<std::int32_t>(workshopMaps.size()) - 1)
                state.SkipWithError("the chosen map was not found");
        }
        state.ResumeTiming();
    }
    state.counters["maps"] = static_cast<double>(workshopMaps.size());
}
BENCHMARK(OnLoad100kMaps)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (!initializeBenchmarks(argc, argv, {}))
        return 1;

    g_work = fs::absolute("workshop-bench-work");
    removeWork();
    for (const long entries : {10000L, 100000L})
        makeTree(treeFolder(entries), entries);
    for (const long levels : {1000L, 3000L})
        makeChain(chainFolder(levels), levels);
    makeLoadFolder();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    reporter.printRatio("scanWorkshopMaps against find, 10,000 entries", "Scan/10000/real_time",
                        "Find/10000/real_time");
    reporter.printRatio("scanWorkshopMaps against find, 100,000 entries", "Scan/100000/real_time",
                        "Find/100000/real_time");
    reporter.printRatio("scanWorkshopMaps, a chain 3,000 folders deep against 1,000 (linear: 3.00)",
                        "ScanDeepChain/3000/real_time", "ScanDeepChain/1000/real_time");
    reporter.printRatio("onLoad with 100,000 maps, the last one chosen, against the scan alone (target <= 1.3)",
                        "OnLoad100kMaps/real_time", "Scan100kMaps/real_time");
    removeWork();
    return 0;
}
