// What a long "kestrune_mods_folder" value costs, set at the host's console
// with the plugin loaded: values of "d/" (every part a folder name) of 1 MB
// and 4 MB, past the longest path, which the plugin does not scan, and of
// 16 KiB and 32,766 bytes, up to the longest path, which it scans (the library
// splits each into its parts). Each against the same value given to
// "kr_training_maps", which the plugin never reads: the host's own cost of
// the line. After the table the program prints the ratios: 4 MB against
// 1 MB (linear: 4.00), each size against the host's own cost (the plugin's
// share: near 1), and 32,766 bytes against 16 KiB (linear: 2.00).
#include "host/game.h"
#include "plugin/Kestrune.h"
#include "plugin/exports.h"
#include "plugin/log.h"

#include "bench/ratio.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// The plugin loaded into a host that prints nothing, in a folder of its own.
class Loaded {
public:
    Loaded() : host([](const std::string&) {})
    {
        plugin = *getPlugin();
        plugin->cvars = std::make_shared<CVarManagerWrapper>(&host, kOwner);
        plugin->game = std::make_shared<GameWrapper>(&host, kOwner);
        plugin->onLoad();
    }
    ~Loaded()
    {
        moduleCvars.reset();
        host.dropOwner(kOwner);
        plugin.reset();
        deleteMe();
    }
    static constexpr int kOwner = 1;
    sim::Host host;
    std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> plugin;
};

void setValue(benchmark::State& state, const char* variable)
{
    Loaded loaded;
    std::string value;
    while (value.size() < static_cast<std::size_t>(state.range(0)))
        value += "d/";
    const std::string line = std::string(variable) + " " + value;
    for (auto _ : state)
        loaded.host.execute(line, false);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void ModsFolder(benchmark::State& state) { setValue(state, kModsFolderVar); }
void HostOnly(benchmark::State& state) { setValue(state, kTrainingMapsVar); }

BENCHMARK(ModsFolder)->Arg(16 << 10)->Arg(32766)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HostOnly)->Arg(16 << 10)->Arg(32766)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (!initializeBenchmarks(argc, argv, {}))
        return 1;
    const fs::path work = fs::absolute("mods-folder-bench-work");
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path previous = fs::current_path();
    fs::current_path(work);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    reporter.printRatio("a mods folder value of 4 MB against 1 MB (linear: 4.00)", "ModsFolder/4194304/real_time",
                        "ModsFolder/1048576/real_time");
    for (const char* size : {"16384", "32766", "1048576", "4194304"}) {
        const std::string what = std::string("a mods folder value of ") + size + " bytes against the host's own cost";
        reporter.printRatio(what.c_str(), std::string("ModsFolder/") + size + "/real_time",
                            std::string("HostOnly/") + size + "/real_time");
    }
    reporter.printRatio("a mods folder value of 32,766 bytes against 16 KiB, scanned (linear: 2.00)",
                        "ModsFolder/32766/real_time", "ModsFolder/16384/real_time");
    fs::current_path(previous);
    fs::remove_all(work);
    return 0;
}
