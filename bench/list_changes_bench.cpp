// What a change of a list costs the page, against a floor measured in the
// same run:
//   - a click of "Move Down"/"Move Up", "Rename Training Map", "Add Training
//     Map" and "Remove Training Map" on a training list of 100,000 and of
//     2,500,000 packs ("P123,Pack 61"), every name given to two packs (so every row shows the
//     code that tells it apart), and the frame after it, against the file
//     write alone (the same rows through the same safe write): the click
//     reads the file again, writes it, and the frame after it follows what
//     tells the rows apart;
//   - the frame after a move made straight on the list (no file), at 1,000
//     to 1,000,000 packs, against a frame that changes nothing;
//   - the first frame that draws "Workshop Maps" after a scan found a chain of
//     nested folders 1,000 to 12,000 deep, each holding "Arena.upk" (every
//     row of one name, told apart by folder), against the same for a flat
//     folder of as many entries (as many folders side by side, each holding
//     "Arena.upk"), with the bytes allocated at the most during it per entry
//     ("peak_bytes_per_entry").
// The training file lives in a folder under the current directory, so the
// figures are those of that disk. After the table, one ratio a line, of the
// medians.
#include "maps/map_choice.h"
#include "maps/training_file.h"
#include "ui/settings_page.h"

#include "bench/plugin_page.h"
#include "bench/ratio.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

//-----------------------------------------------------------------------------
// Bytes allocated: the program's operator new and delete, counted
//-----------------------------------------------------------------------------

namespace {

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void* counted(void* p)
{
    if (!p)
        return p;
    const std::size_t live = g_live.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    std::size_t peak = g_peak.load(std::memory_order_relaxed);
    while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    return p;
}

void uncounted(void* p) noexcept
{
    if (!p)
        return;
    g_live.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}

// The most bytes live at once since it was made, beyond those live then.
class PeakSince {
public:
    PeakSince() : base_(g_live.load()) { g_peak.store(base_); }
    std::size_t bytes() const { return g_peak.load() - base_; }

private:
    std::size_t base_;
};

}  // namespace

void* operator new(std::size_t size)
{
    if (void* p = counted(std::malloc(size ? size : 1)))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(std::malloc(size ? size : 1)); }
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return ::operator new(size, nothrow); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { uncounted(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { uncounted(p); }

namespace {

PluginPage* g_page = nullptr;

//-----------------------------------------------------------------------------
// The training list
//-----------------------------------------------------------------------------

bool storedAlways(const MapList&) { return true; }

// `count` packs, each name given to two of them, in the file and the list
// (22 bytes a line at 2,500,000: 55 MB, within what the file may hold),
// Training chosen with the pack in the middle selected, and one frame drawn
// (what tells the rows apart made). False, with the benchmark told why,
// when the page did not take them.
bool useTrainingList(benchmark::State& state, std::int64_t count)
{
    MapList rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        rows.push_back({"P" + std::to_string(i), "Pack " + std::to_string(i / 2)});
    if (!writeTrainingFile(kTrainingFileName, rows)) {
        state.SkipWithError("the training file could not be written");
        return false;
    }
    replaceTrainingMaps(std::move(rows));
    Kestrune& k = *g_page->kestrune;
    k.loadFreeplay = false;
    k.loadWorkshop = false;
    k.loadTraining = true;
    k.trainingIndex = static_cast<std::int32_t>(count / 2);
    k.chooseTrainingRow();
    k.saveSettings();
    g_page->ui("close");
    g_page->driver.frame();
    return true;
}

void dropTrainingList()
{
    replaceTrainingMaps({});
    g_page->driver.frame();
}

// The floor: the rows as they stand, through the same safe write a click makes.
void WriteAlone(benchmark::State& state)
{
    if (!useTrainingList(state, state.range(0)))
        return;
    for (auto _ : state)
        if (!writeTrainingFile(kTrainingFileName, trainingMaps))
            state.SkipWithError("the training file could not be written");
    dropTrainingList();
}

// A click as the player makes it, and the frame after it.
template <typename Before>
void clicks(benchmark::State& state, const char* button, Before before)
{
    if (!useTrainingList(state, state.range(0)))
        return;
    const RowTails& tails = g_page->kestrune->settingsPage.trainingTails;
    const std::uint64_t made = tails.made;
    std::uint64_t n = 0;
    for (auto _ : state) {
        const char* label = before(n++);
        if (!g_page->ui(std::string("click \"") + (label ? label : button) + "\"")) {
            state.SkipWithError("the click failed");
            break;
        }
        g_page->driver.frame();
        if (!g_page->kestrune->settingsPage.listRefusal.empty() || !g_page->kestrune->settingsPage.addRefusal.empty()) {
            state.SkipWithError("the click was refused");
            break;
        }
    }
    state.counters["rows"] = static_cast<double>(trainingMaps.size());
    // What tells the rows apart follows each click; made whole again, it
    // would sort the whole list.
    state.counters["tails_made_whole"] = static_cast<double>(tails.made - made);
    dropTrainingList();
}

// Down, then up: the pack selected goes back and forth.
void ClickMove(benchmark::State& state)
{
    clicks(state, nullptr, [](std::uint64_t n) { return n % 2 == 0 ? "Move Down" : "Move Up"; });
}

// The selected pack takes one of two names in turn: the name it had loses
// a row, the one it takes gains one.
void ClickRename(benchmark::State& state)
{
    clicks(state, "Rename Training Map", [](std::uint64_t n) {
        std::strcpy(newTrainingName, n % 2 == 0 ? "Renamed pack A" : "Renamed pack B");
        return nullptr;
    });
}

// A new pack of a name two packs have already.
void ClickAdd(benchmark::State& state)
{
    clicks(state, "Add Training Map", [](std::uint64_t n) {
        std::snprintf(newTrainingCode, sizeof newTrainingCode, "ADD-%llu", static_cast<unsigned long long>(n));
        std::strcpy(newTrainingName, "Pack 7");
        return nullptr;
    });
}

// The selected pack goes; the next one takes its place and is selected.
void ClickRemove(benchmark::State& state)
{
    clicks(state, "Remove Training Map", [](std::uint64_t) { return nullptr; });
}

// Two seconds of clicks each: a write of 55 MB waits for the disk more or
// less as the kernel flushes what earlier ones left, and the list grows at
// the first add; over many clicks both come out as they do over a session.
void clickArgs(benchmark::internal::Benchmark* b)
{
    b->Arg(100000)->Arg(2500000)->MinTime(2.0)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(WriteAlone)->Apply(clickArgs);
BENCHMARK(ClickMove)->Apply(clickArgs);
BENCHMARK(ClickRename)->Apply(clickArgs);
BENCHMARK(ClickAdd)->Apply(clickArgs);
BENCHMARK(ClickRemove)->Apply(clickArgs);

// Two packs swapped straight on the list, as a move does once the file took
// it, and the frame after it: the list closed, its picker drawn.
void FrameAfterMove(benchmark::State& state)
{
    if (!useTrainingList(state, state.range(0)))
        return;
    const auto middle = static_cast<std::int32_t>(state.range(0) / 2);
    for (auto _ : state) {
        swapTrainingPacks(middle, middle + 1, storedAlways);
        g_page->driver.frame();
    }
    dropTrainingList();
}

void FrameUnchanged(benchmark::State& state)
{
    if (!useTrainingList(state, state.range(0)))
        return;
    for (auto _ : state)
        g_page->driver.frame();
    dropTrainingList();
}

void scaleArgs(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)->UseRealTime();
}
BENCHMARK(FrameAfterMove)->Apply(scaleArgs);
BENCHMARK(FrameUnchanged)->Apply(scaleArgs);

//-----------------------------------------------------------------------------
// Workshop maps
//-----------------------------------------------------------------------------

constexpr const char* kMods = "/games/rocketleague/TAGame/CookedPCConsole/mods";

// The rows a scan finds in a chain `depth` folders deep, "d" inside "d", each
// holding "Arena.upk" (2 * depth entries); or, flat, as many entries side by
// side: `depth` folders in the mods folder itself, "d0" to "d<depth - 1>",
// each holding "Arena.upk". Every row of both has the same name, and is
// told apart by its folder.
MapList chainRows(std::int64_t depth)
{
    MapList rows;
    std::string folder = kMods;
    for (std::int64_t level = 0; level < depth; ++level) {
        folder += "/d";
        rows.push_back({folder + "/Arena.upk", "Arena"});
    }
    return rows;
}

MapList flatRows(std::int64_t depth)
{
    MapList rows;
    for (std::int64_t i = 0; i < depth; ++i)
        rows.push_back({std::string(kMods) + "/d" + std::to_string(i) + "/Arena.upk", "Arena"});
    return rows;
}

// The list opened as a scan left it: what the page derives from it made
// afresh in the first frame.
void opens(benchmark::State& state, MapList rows)
{
    Kestrune& k = *g_page->kestrune;
    k.loadFreeplay = false;
    k.loadTraining = false;
    k.loadWorkshop = true;
    k.workshopRoot = kMods;
    k.workshopIndex = 0;
    k.chooseWorkshopRow();
    replaceWorkshopMaps(std::move(rows));
    g_page->ui("close");
    std::size_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MapList scanned;
        scanned.swap(workshopMaps);
        replaceWorkshopMaps(std::move(scanned));
        const PeakSince since;
        state.ResumeTiming();
        if (!g_page->ui("open \"Workshop Maps\"")) {
            state.SkipWithError("the list did not open");
            break;
        }
        state.PauseTiming();
        peak = std::max(peak, since.bytes());
        g_page->ui("close");
        state.ResumeTiming();
    }
    state.counters["peak_bytes_per_entry"] = static_cast<double>(peak) / static_cast<double>(2 * state.range(0));
    replaceWorkshopMaps({});
    k.loadWorkshop = false;
    g_page->driver.frame();
}

void OpenDeepChain(benchmark::State& state) { opens(state, chainRows(state.range(0))); }
void OpenFlatFolder(benchmark::State& state) { opens(state, flatRows(state.range(0))); }

void depthArgs(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(4000)->Arg(12000)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(OpenDeepChain)->Apply(depthArgs);
BENCHMARK(OpenFlatFolder)->Apply(depthArgs);

}  // namespace

int main(int argc, char** argv)
{
    if (!initializeBenchmarks(argc, argv, {"--benchmark_repetitions=3",
                                           "--benchmark_enable_random_interleaving=true",
                                           "--benchmark_report_aggregates_only=true"}))
        return 1;
    RatioReporter reporter;
    runOnThePage("list_changes_bench.tmp", g_page, reporter);
    benchmark::Shutdown();

    std::printf("\n");
    for (const char* rows : {"100000", "2500000"}) {
        for (const char* click : {"ClickMove", "ClickRename", "ClickAdd", "ClickRemove"}) {
            const std::string what = std::string(click) + " and the frame after it, " + rows +
                                     " packs / the file write alone (target <= 1.5)";
            reporter.printRatio(what.c_str(), std::string(click) + "/" + rows + "/min_time:2.000/real_time",
                                std::string("WriteAlone/") + rows + "/min_time:2.000/real_time");
        }
    }
    for (const char* rows : {"1000", "10000", "100000", "1000000"}) {
        const std::string what = std::string("frame after a move, ") + rows + " packs / a frame that changes nothing";
        reporter.printRatio(what.c_str(), std::string("FrameAfterMove/") + rows + "/real_time",
                            std::string("FrameUnchanged/") + rows + "/real_time");
    }
    for (const char* depth : {"1000", "4000", "12000"}) {
        const std::string what = std::string("\"Workshop Maps\" opened, a chain ") + depth +
                                 " folders deep / a flat folder of as many entries" +
                                 (std::strcmp(depth, "12000") == 0 ? " (target <= 2)" : "");
        reporter.printRatio(what.c_str(), std::string("OpenDeepChain/") + depth + "/real_time",
                            std::string("OpenFlatFolder/") + depth + "/real_time");
    }
    return 0;
}
