// One headless Dear ImGui frame of the host's settings window, against
// baselines measured in the same run:
//   - the page drawn with every picker closed, against the same frame with
//     the window empty;
//   - the page with the "Maps" list open (74 rows, and the settings save of
//     every frame while a list is open, which finds its bytes on disk),
//     against the page with the list closed;
//   - the page with a 100,000-row "Training Packs" list open, against the
//     74-row "Maps" list open: only the rows in view are drawn;
//   - for scale, the one stat of the settings file that each frame with a
//     list open makes (the save's check), against the page closed.
// The settings file goes to a folder under the current directory, so the
// open-list figure is that of the disk the program is started on. Each
// benchmark runs several times, interleaved in random order; the ratios
// printed after the table are of the medians of the wall-clock times.
#include "host/game.h"
#include "maps/map_choice.h"
#include "maps/settings_file.h"
#include "maps/settings_save_check.h"
#include "plugin/Kestrune.h"
#include "plugin/exports.h"

#include "bench/ratio.h"

#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The plugin loaded into a simulated host that prints nothing, on a headless
// Dear ImGui context of the host's.
struct Bench {
    Bench() : host([](const std::string&) {})
    {
        plugin = *getPlugin();
        kestrune = static_cast<Kestrune*>(plugin.get());
        plugin->cvars = std::make_shared<CVarManagerWrapper>(&host, 1);
        plugin->game = std::make_shared<GameWrapper>(&host, 1);
        plugin->onLoad();
        host.execute("kestrune_enabled 1", false);
        kestrune->loadFreeplay = true;

        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280.0f, 720.0f);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        kestrune->attachImGuiContext(reinterpret_cast<std::uintptr_t>(context));
    }
    ~Bench()
    {
        ImGui::DestroyContext(context);
        host.dropOwner(1);
        plugin.reset();
        deleteMe();
    }

    // `open` opens that picker's list in this frame; it then stays open.
    void frame(bool page, const char* open = nullptr)
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(12.0f, 12.0f), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(520.0f, 696.0f), ImGuiCond_Always);
        ImGui::Begin("Kestrune###settings", nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove);
        if (open)
            ImGui::OpenPopupEx(ImHashStr("##ComboPopup", 0, ImGui::GetID(open)));
        if (page)
            kestrune->drawSettingsPage();
        ImGui::End();
        ImGui::Render();
    }

    void closeLists()
    {
        ImGui::ClosePopupsOverWindow(nullptr, false);
        frame(true);
    }

    sim::Host host;
    std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> plugin;
    Kestrune* kestrune = nullptr;
    ImGuiContext* context = nullptr;
};

Bench* g_bench = nullptr;

void FrameEmptyWindow(benchmark::State& state)
{
    g_bench->closeLists();
    for (auto _ : state)
        g_bench->frame(false);
}
BENCHMARK(FrameEmptyWindow)->UseRealTime();

void FramePageClosed(benchmark::State& state)
{
    g_bench->closeLists();
    for (auto _ : state)
        g_bench->frame(true);
}
BENCHMARK(FramePageClosed)->UseRealTime();

void FramePageMapsOpen(benchmark::State& state)
{
    g_bench->closeLists();
    g_bench->frame(true, "Maps");
    g_bench->frame(true);
    if (GImGui->OpenPopupStack.Size != 1)
        state.SkipWithError("the Maps list did not open");
    for (auto _ : state)
        g_bench->frame(true);
    g_bench->closeLists();
}
BENCHMARK(FramePageMapsOpen)->UseRealTime();

void FrameTrainingOpen100k(benchmark::State& state)
{
    Kestrune& k = *g_bench->kestrune;
    k.loadFreeplay = false;
    k.loadTraining = true;
    k.trainingIndex = 50000;  // opens in the middle
    g_bench->closeLists();
    g_bench->frame(true, "Training Packs");
    g_bench->frame(true);
    if (GImGui->OpenPopupStack.Size != 1)
        state.SkipWithError("the Training Packs list did not open");
    for (auto _ : state)
        g_bench->frame(true);
    g_bench->closeLists();
    k.loadTraining = false;
    k.loadFreeplay = true;
}
BENCHMARK(FrameTrainingOpen100k)->UseRealTime();

// The save check's one system call, alone: on a virtual machine it is a
// large part of a frame with a list open.
void StatOfSettingsFile(benchmark::State& state)
{
    g_bench->kestrune->saveSettings();
    const std::filesystem::path file = kSettingsFileName;
    for (auto _ : state)
        benchmark::DoNotOptimize(stampOf(file));
}
BENCHMARK(StatOfSettingsFile)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (!initializeBenchmarks(argc, argv, {"--benchmark_repetitions=5",
                                           "--benchmark_enable_random_interleaving=true",
                                           "--benchmark_report_aggregates_only=true"}))
        return 1;

    // The plugin keeps its files in the working directory: a folder of our own.
    namespace fs = std::filesystem;
    const fs::path folder = fs::absolute("settings_page_bench.tmp");
    const fs::path previous = fs::current_path();
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);
    {
        Bench bench;
        g_bench = &bench;
        for (int i = 0; i < 100000; ++i)
            trainingMaps.push_back({"A503-264C-A7EB-" + std::to_string(1000000 + i),
                                    "Training pack number " + std::to_string(i)});
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        std::printf("\n");
        reporter.printRatio("page drawn, pickers closed / empty window", "FramePageClosed/real_time", "FrameEmptyWindow/real_time");
        reporter.printRatio("\"Maps\" list open, with its save / page closed", "FramePageMapsOpen/real_time", "FramePageClosed/real_time");
        reporter.printRatio("100,000-row list open / \"Maps\" list open", "FrameTrainingOpen100k/real_time", "FramePageMapsOpen/real_time");
        reporter.printRatio("one stat of the settings file / page closed", "StatOfSettingsFile/real_time", "FramePageClosed/real_time");
        g_bench = nullptr;
    }
    benchmark::Shutdown();
    fs::current_path(previous);
    fs::remove_all(folder);
    return 0;
}
