// The open list's filter over a long list, against a floor measured in the
// same run. The training list holds 1,000 to 1,000,000 packs, every name
// given to two of them, so each row is filtered by its name and the code
// after it. Each pass starts from a filter that is no narrowing of the last
// ("number 1" and "number 2" in turn), and runs until the list shows all it
// keeps:
//   - FilterLongestFrame: the longest frame while the pass runs;
//   - FilterWholePass: all the frames of the pass together;
//   - FilterAtOnce: the same pass made in one frame, however long (the
//     floor of the whole pass);
//   - FilterNarrowed: the pass after a keystroke that narrows the filter
//     ("number 1" to "number 12"), which looks only at what the last kept.
// Times are taken frame by frame with a steady clock; after the table, one
// ratio a line, of the medians.
#include "maps/map_choice.h"
#include "ui/settings_page.h"

#include "bench/plugin_page.h"
#include "bench/ratio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

PluginPage* g_page = nullptr;

constexpr int kPasses = 6;

OpenList& openList() { return g_page->kestrune->settingsPage.openList; }

// Whether a pass is still running: the list does not yet show all it keeps.
bool passRunning() { return !openList().pass.done(trainingMaps.size()); }
// Lets a pass look at every row in one frame, or back to the page's slice.
void passAtOnce(bool atOnce) { openList().sliceBytes = atOnce ? SIZE_MAX : kFilterSliceBytes; }

// `count` packs, every name given to two, Training chosen and its list open.
bool openTrainingList(benchmark::State& state, std::int64_t count)
{
    MapList rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        rows.push_back({"A503-264C-A7EB-" + std::to_string(1000000 + i), "Training pack number " + std::to_string(i / 2)});
    replaceTrainingMaps(std::move(rows));
    Kestrune& k = *g_page->kestrune;
    k.loadFreeplay = false;
    k.loadTraining = true;
    k.trainingIndex = 0;
    if (g_page->ui("open \"Training Packs\""))
        return true;
    state.SkipWithError("the list did not open");
    return false;
}

void closeTrainingList()
{
    g_page->ui("close");
    replaceTrainingMaps({});
    g_page->driver.frame();
}

// The filter's text set as the field holds it once typed (the field is not
// active, so it shows what it holds).
void setFilter(const char* text)
{
    ImGuiTextFilter& filter = openList().filter;
    std::snprintf(filter.InputBuf, sizeof filter.InputBuf, "%s", text);
    filter.Build();
}

struct Pass {
    double longest = 0.0;
    double whole = 0.0;
    int frames = 0;
};

// Frames from the one that sees `text`, until the pass is done.
Pass runPass(const char* text)
{
    setFilter(text);
    Pass pass;
    do {
        const double frame = g_page->timedFrame();
        pass.longest = std::max(pass.longest, frame);
        pass.whole += frame;
        ++pass.frames;
    } while (passRunning() && pass.frames < 1000000);
    return pass;
}

enum class Measure { longest, whole, atOnce, narrowed };

void filters(benchmark::State& state, Measure measure)
{
    if (!openTrainingList(state, state.range(0)))
        return;
    passAtOnce(measure == Measure::atOnce);
    std::uint64_t n = 0;
    int frames = 0;
    for (auto _ : state) {
        if (measure == Measure::narrowed) {
            runPass("number 1");
            const Pass pass = runPass("number 12");
            state.SetIterationTime(pass.whole);
            frames = pass.frames;
            continue;
        }
        const Pass pass = runPass(n++ % 2 == 0 ? "number 1" : "number 2");
        state.SetIterationTime(measure == Measure::longest ? pass.longest : pass.whole);
        frames = pass.frames;
    }
    state.counters["frames"] = frames;
    passAtOnce(false);
    setFilter("");
    closeTrainingList();
}

void FilterLongestFrame(benchmark::State& state) { filters(state, Measure::longest); }
void FilterWholePass(benchmark::State& state) { filters(state, Measure::whole); }
void FilterAtOnce(benchmark::State& state) { filters(state, Measure::atOnce); }
void FilterNarrowed(benchmark::State& state) { filters(state, Measure::narrowed); }

// A fixed count of passes: the time given for each is a part of what it
// took (its longest frame), so the library's own count would run the long
// lists for minutes.
void rowArgs(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(kPasses)->Unit(benchmark::kMicrosecond);
    b->UseManualTime();
}
BENCHMARK(FilterLongestFrame)->Apply(rowArgs);
BENCHMARK(FilterWholePass)->Apply(rowArgs);
BENCHMARK(FilterAtOnce)->Apply(rowArgs);
BENCHMARK(FilterNarrowed)->Apply(rowArgs);

// A benchmark's full name, as the reporter keeps it.
std::string name(const char* benchmark, const char* rows)
{
    return std::string(benchmark) + "/" + rows + "/iterations:" + std::to_string(kPasses) + "/manual_time";
}

}  // namespace

int main(int argc, char** argv)
{
    if (!initializeBenchmarks(argc, argv, {"--benchmark_repetitions=5",
                                           "--benchmark_enable_random_interleaving=true",
                                           "--benchmark_report_aggregates_only=true"}))
        return 1;
    RatioReporter reporter;
    runOnThePage("filter_bench.tmp", g_page, reporter);
    benchmark::Shutdown();

    std::printf("\n");
    reporter.printRatio("longest frame of a pass, 1,000,000 packs / of one over 10,000 (target <= 1.5)",
                        name("FilterLongestFrame", "1000000"), name("FilterLongestFrame", "10000"));
    for (const char* rows : {"1000", "10000", "100000", "1000000"}) {
        const std::string what = std::string("whole pass over ") + rows + " packs / the same pass at once" +
                                 (std::strcmp(rows, "1000000") == 0 ? " (target <= 1.2)" : "");
        reporter.printRatio(what.c_str(), name("FilterWholePass", rows), name("FilterAtOnce", rows));
    }
    for (const char* rows : {"1000", "10000", "100000", "1000000"}) {
        const std::string what = std::string("pass after a narrowing keystroke, ") + rows + " packs / a pass from scratch";
        reporter.printRatio(what.c_str(), name("FilterNarrowed", rows), name("FilterWholePass", rows));
    }
    return 0;
}
