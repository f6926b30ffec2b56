// One headless Dear ImGui frame of the host's settings window, against
// baselines measured in the same run:
//   - the page drawn with every picker closed, against the same items drawn
//     with plain Dear ImGui calls and constant values (the floor: what Dear
//     ImGui itself costs for what the page shows), and against the window
//     empty;
//   - the page with the "Maps" list open (74 rows, and the settings save of
//     every frame while a list is open, which looks at the file only four
//     times a second while nothing changes), against the page with the list
//     closed;
//   - the page with a 100,000-row "Training Packs" list open, against the
//     74-row "Maps" list open: only the rows in view are drawn; and the same
//     with a filter typed that keeps about 1% of the rows, unchanged between
//     frames, so not applied again;
//   - for scale, one stat of the settings file (what the save's check makes
//     at each of its looks), against the page closed.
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
#include "ui/settings_page.h"

#include "bench/ratio.h"

#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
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
        io.KeyMap[ImGuiKey_Enter] = ImGuiKey_Enter;  // headless key codes: the key's own index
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

    // What the settings window holds.
    enum class Shows { Nothing, Page, SameWidgetsBare };

    // `open` opens that picker's list in this frame; it then stays open.
    void frame(Shows shows, const char* open = nullptr)
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(12.0f, 12.0f), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(520.0f, 696.0f), ImGuiCond_Always);
        ImGui::Begin("Kestrune###settings", nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove);
        if (open)
            ImGui::OpenPopupEx(ImHashStr("##ComboPopup", 0, ImGui::GetID(open)));
        if (shows == Shows::Page)
            kestrune->drawSettingsPage();
        if (shows == Shows::SameWidgetsBare)
            drawSameWidgetsBare();
        ImGui::End();
        ImGui::Render();
    }

    // The items the closed page shows (as the benchmarks set it: Freeplay
    // chosen, no training picker, no workshop maps), of the same kinds, with
    // the same labels, tooltips and count, drawn with plain Dear ImGui calls
    // from constant values: no console variable, no fields, no save.
    void drawSameWidgetsBare()
    {
        static bool enabled = true, requeue = false, stay = false;
        static char code[32], name[64];
        const auto gap = [] {
            ImGui::Spacing();
            ImGui::Separator();
            ImGui::Spacing();
        };
        ImGui::TextUnformatted("Kestrune Settings");
        ImGui::Checkbox("Enable Kestrune", &enabled);
        gap();
        ImGui::Checkbox("Reque", &requeue);
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", "After loading a Freeplay/Training/Workshop map, you'll be queued back into the mode you were in before.");
        ImGui::Checkbox("Win = Stay in Lobby", &stay);
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", "After winning a game, it keeps you in the lobby, allowing you to team up with you team mate");
        gap();
        ImGui::TextUnformatted("Select Map Type:");
        ImGui::RadioButton("Freeplay", true);
        ImGui::SameLine();
        ImGui::RadioButton("Training", false);
        ImGui::SameLine();
        ImGui::RadioButton("Workshop", false);
        ImGui::Spacing();
        if (ImGui::BeginCombo("Maps", barePreview.c_str()))
            ImGui::EndCombo();
        gap();
        ImGui::TextUnformatted("Add a Training Map");
        ImGui::InputText("Training Map Code", code, sizeof code);
        ImGui::InputText("Training Map Name", name, sizeof name);
        ImGui::Button("Add Training Map");
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", "Adds a custom training map to the list.");
        gap();
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(bareStatus.data(), bareStatus.data() + bareStatus.size());
        ImGui::PopTextWrapPos();
        ImGui::Button("Rescan Workshop Maps");
    }

    // A frame of a benchmark's measured loop. Never inlined, so that
    // `valgrind --tool=callgrind --toggle-collect='*Bench::measuredFrame*'`
    // counts the instructions of those frames alone, without the set-up's.
    [[gnu::noinline]] void measuredFrame(Shows shows) { frame(shows); }

    void closeLists()
    {
        ImGui::ClosePopupsOverWindow(nullptr, false);
        frame(Shows::Page);
    }

    // Headless input: the pointer at `at`, pressed and released.
    void click(ImVec2 at)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        frame(Shows::Page);
        io.MouseDown[0] = true;
        frame(Shows::Page);
        io.MouseDown[0] = false;
        frame(Shows::Page);
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    }
    void tapEnter()
    {
        ImGuiIO& io = ImGui::GetIO();
        io.KeysDown[ImGuiKey_Enter] = true;
        frame(Shows::Page);
        io.KeysDown[ImGuiKey_Enter] = false;
        frame(Shows::Page);
    }

    sim::Host host;
    std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> plugin;
    Kestrune* kestrune = nullptr;
    ImGuiContext* context = nullptr;
    // What the closed page's preview and status line show, made once.
    std::string barePreview, bareStatus;
};

Bench* g_bench = nullptr;

void FrameEmptyWindow(benchmark::State& state)
{
    g_bench->closeLists();
    for (auto _ : state)
        g_bench->measuredFrame(Bench::Shows::Nothing);
}
BENCHMARK(FrameEmptyWindow)->UseRealTime();

void FramePageClosed(benchmark::State& state)
{
    g_bench->closeLists();
    for (auto _ : state)
        g_bench->measuredFrame(Bench::Shows::Page);
}
BENCHMARK(FramePageClosed)->UseRealTime();

void FrameSameWidgetsBare(benchmark::State& state)
{
    g_bench->closeLists();
    const Kestrune& k = *g_bench->kestrune;
    g_bench->barePreview = freeplayMaps[static_cast<std::size_t>(k.freeplayIndex)].label;
    const std::size_t count = workshopMaps.size();
    g_bench->bareStatus = std::to_string(count) + (count == 1 ? " workshop map in " : " workshop maps in ") + k.workshopFolder;
    for (auto _ : state)
        g_bench->measuredFrame(Bench::Shows::SameWidgetsBare);
}
BENCHMARK(FrameSameWidgetsBare)->UseRealTime();

void FramePageMapsOpen(benchmark::State& state)
{
    g_bench->closeLists();
    g_bench->frame(Bench::Shows::Page, "Maps");
    g_bench->frame(Bench::Shows::Page);
    if (GImGui->OpenPopupStack.Size != 1)
        state.SkipWithError("the Maps list did not open");
    for (auto _ : state)
        g_bench->measuredFrame(Bench::Shows::Page);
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
    g_bench->frame(Bench::Shows::Page, "Training Packs");
    g_bench->frame(Bench::Shows::Page);
    if (GImGui->OpenPopupStack.Size != 1)
        state.SkipWithError("the Training Packs list did not open");
    for (auto _ : state)
        g_bench->measuredFrame(Bench::Shows::Page);
    g_bench->closeLists();
    k.loadTraining = false;
    k.loadFreeplay = true;
}
BENCHMARK(FrameTrainingOpen100k)->UseRealTime();

// The open list with "number 12" typed into its filter: 1,111 of the
// 100,000 rows pass. Typed through Dear ImGui's input as a user types it,
// then left (Enter); the frames measured change nothing.
void FrameTrainingOpen100kFiltered(benchmark::State& state)
{
    Kestrune& k = *g_bench->kestrune;
    k.loadFreeplay = false;
    k.loadTraining = true;
    k.trainingIndex = 50000;
    g_bench->closeLists();
    g_bench->frame(Bench::Shows::Page, "Training Packs");
    g_bench->frame(Bench::Shows::Page);
    ImGuiWindow* list = ImGui::FindWindowByName("##Combo_00");
    if (GImGui->OpenPopupStack.Size != 1 || !list) {
        state.SkipWithError("the Training Packs list did not open");
        return;
    }
    // The filter field is the list's first item: scrolled to, at the top.
    ImGui::SetScrollY(list, 0.0f);
    g_bench->frame(Bench::Shows::Page);
    const ImVec2 field(list->Pos.x + list->WindowPadding.x, list->Pos.y + list->WindowPadding.y);
    g_bench->click(ImVec2(field.x + 10.0f, field.y + ImGui::GetFrameHeight() * 0.5f));
    if (GImGui->ActiveId != ImHashStr("Filter", 0, list->ID)) {
        state.SkipWithError("the filter field did not take the click");
        return;
    }
    const std::uint64_t before = g_bench->kestrune->settingsPage.openList.filterPasses;
    ImGui::GetIO().AddInputCharactersUTF8("number 12");
    g_bench->frame(Bench::Shows::Page);
    g_bench->tapEnter();
    const std::uint64_t typed = g_bench->kestrune->settingsPage.openList.filterPasses;
    if (typed == before)
        state.SkipWithError("the filter was not applied");
    for (auto _ : state)
        g_bench->measuredFrame(Bench::Shows::Page);
    if (g_bench->kestrune->settingsPage.openList.filterPasses != typed)
        state.SkipWithError("the filter was applied again on frames that changed nothing");
    g_bench->closeLists();
    k.loadTraining = false;
    k.loadFreeplay = true;
}
BENCHMARK(FrameTrainingOpen100kFiltered)->UseRealTime();

// The save check's one system call, alone, as each of its looks makes it:
// on a virtual machine it would be a large part of a frame with a list open
// if it were made every frame, not four times a second.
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
        MapList rows;
        for (int i = 0; i < 100000; ++i)
            rows.push_back({"A503-264C-A7EB-" + std::to_string(1000000 + i),
                            "Training pack number " + std::to_string(i)});
        replaceTrainingMaps(std::move(rows));
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        std::printf("\n");
        reporter.printRatio("page drawn, pickers closed / the same widgets bare (target <= 1.15)", "FramePageClosed/real_time", "FrameSameWidgetsBare/real_time");
        reporter.printRatio("page drawn, pickers closed / empty window", "FramePageClosed/real_time", "FrameEmptyWindow/real_time");
        reporter.printRatio("\"Maps\" list open, with its save / page closed (target <= 1.5)", "FramePageMapsOpen/real_time", "FramePageClosed/real_time");
        reporter.printRatio("100,000-row list open / \"Maps\" list open (target <= 2)", "FrameTrainingOpen100k/real_time", "FramePageMapsOpen/real_time");
        reporter.printRatio("100,000-row list open, filtered to 1% / \"Maps\" list open (target <= 2)", "FrameTrainingOpen100kFiltered/real_time", "FramePageMapsOpen/real_time");
        reporter.printRatio("one stat of the settings file / page closed", "StatOfSettingsFile/real_time", "FramePageClosed/real_time");
        g_bench = nullptr;
    }
    benchmark::Shutdown();
    fs::current_path(previous);
    fs::remove_all(folder);
    return 0;
}
