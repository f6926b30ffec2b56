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
//     frames, so not applied again; and a 100,000-row list in which every
//     label is shared by two rows, each drawn with the greyed code that
//     tells it apart (made once when the list changed, not per frame);
//   - for scale, what telling apart 100,000 workshop maps of shared names
//     costs once, after a change of the list, against the page closed;
//   - for scale, one stat of the settings file (what the save's check makes
//     at each of its looks), against the page closed;
//   - for scale, the page's look at the host's Dear ImGui context, made once
//     for each context the host hands over, before the first frame drawn on
//     it, against the page closed (the frames after it only compare the
//     context's address).
// The settings file goes to a folder under the current directory, so the
// open-list figure is that of the disk the program is started on. Each
// benchmark runs several times, interleaved in random order; the ratios
// printed after the table are of the medians of the wall-clock times.
#include "host/game.h"
#include "maps/map_choice.h"
#include "maps/row_tails.h"
#include "maps/settings_file.h"
#include "maps/settings_save_check.h"
#include "plugin/Kestrune.h"
#include "plugin/exports.h"
#include "ui/host_imgui_check.h"
#include "ui/page_items.h"
#include "ui/settings_page.h"

#include "bench/ratio.h"

#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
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
    // chosen, no training picker, no workshop maps), from the page's own list
    // of them, drawn with plain Dear ImGui calls from values copied once: no
    // console variable, no fields, no save.
    void drawSameWidgetsBare()
    {
        for (std::size_t i = 0; i < std::size(kPageItems); ++i) {
            const PageItem& item = kPageItems[i];
            switch (item.kind) {
            case PageItemKind::Text:
                ImGui::TextUnformatted(item.label);
                break;
            case PageItemKind::Checkbox:
                ImGui::Checkbox(item.label, &bare[i].checked);
                break;
            case PageItemKind::RadioSameLine:
                ImGui::SameLine();
                [[fallthrough]];
            case PageItemKind::RadioButton:
                ImGui::RadioButton(item.label, bare[i].checked);
                break;
            case PageItemKind::Picker:
                if (ImGui::BeginCombo(item.label, barePreview.c_str()))
                    ImGui::EndCombo();
                break;
            case PageItemKind::InputText:
                ImGui::InputText(item.label, bare[i].text, sizeof bare[i].text);
                break;
            case PageItemKind::Button:
                ImGui::Button(item.label);
                break;
            case PageItemKind::StatusLine:
                ImGui::PushTextWrapPos(0.0f);
                ImGui::TextUnformatted(bareStatus.data(), bareStatus.data() + bareStatus.size());
                ImGui::PopTextWrapPos();
                break;
            case PageItemKind::Spacing:
                ImGui::Spacing();
                break;
            case PageItemKind::Gap:
                ImGui::Spacing();
                ImGui::Separator();
                ImGui::Spacing();
                break;
            }
            if (item.tooltip && ImGui::IsItemHovered())
                ImGui::SetTooltip("%s", item.tooltip);
        }
    }

    // The values the bare items show: the plugin's, as they stand.
    void copyBareValues()
    {
        const auto is = [](const char* a, const char* b) { return std::strcmp(a, b) == 0; };
        const std::pair<const char*, bool> values[] = {
            {"Enable Kestrune", kestrune->enabled},
            {"Reque", kestrune->requeue},
            {"Win = Stay in Lobby", kestrune->stayInLobbyOnWin},
            {"Next Map Each Match", kestrune->nextMapEachMatch},
            {"Freeplay", kestrune->loadFreeplay},
            {"Training", kestrune->loadTraining},
            {"Workshop", kestrune->loadWorkshop},
        };
        for (std::size_t i = 0; i < std::size(kPageItems); ++i) {
            bare[i] = {};
            for (const auto& [label, value] : values)
                if (kPageItems[i].label && is(kPageItems[i].label, label))
                    bare[i].checked = value;
        }
        barePreview = freeplayMaps[static_cast<std::size_t>(kestrune->freeplayIndex)].label;
        const std::size_t count = workshopMaps.size();
        bareStatus = std::to_string(count) + (count == 1 ? " workshop map in " : " workshop maps in ") +
                     kestrune->workshopFolder;
    }

    // What a frame left in the settings window: how tall its items stood
    // and how many vertices they made. The floor must match the page in
    // both, or it measures something else.
    struct Shape {
        float height = 0.0f;
        int vertices = 0;
        bool operator==(const Shape&) const = default;
    };
    Shape shapeOf(Shows shows)
    {
        frame(shows);
        const ImGuiWindow* window = ImGui::FindWindowByName("Kestrune###settings");
        if (!window)
            return {};
        return {window->DC.CursorMaxPos.y - window->DC.CursorStartPos.y, window->DrawList->VtxBuffer.Size};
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
    // What the bare items show, copied once: each item's value, by its place
    // in kPageItems; the closed page's preview and status line.
    struct BareValue {
        bool checked = false;
        char text[64] = {};
    };
    BareValue bare[std::size(kPageItems)];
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
    g_bench->copyBareValues();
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

// Training chosen, and its list opened at its middle row. False, with the
// benchmark told why, when the list did not open.
bool openTrainingList(benchmark::State& state)
{
    Kestrune& k = *g_bench->kestrune;
    k.loadFreeplay = false;
    k.loadTraining = true;
    k.trainingIndex = 50000;  // opens in the middle
    g_bench->closeLists();
    g_bench->frame(Bench::Shows::Page, "Training Packs");
    g_bench->frame(Bench::Shows::Page);
    if (GImGui->OpenPopupStack.Size == 1)
        return true;
    state.SkipWithError("the Training Packs list did not open");
    return false;
}

void FrameTrainingOpen100k(benchmark::State& state)
{
    Kestrune& k = *g_bench->kestrune;
    openTrainingList(state);
    for (auto _ : state)
        g_bench->measuredFrame(Bench::Shows::Page);
    g_bench->closeLists();
    k.loadTraining = false;
    k.loadFreeplay = true;
}
BENCHMARK(FrameTrainingOpen100k)->UseRealTime();

// The open list with "number 12" typed into its filter: 1,111 of the
// 100,000 rows pass. Typed through Dear ImGui's input as a user types it,
// then left (Enter), and the pass let finish; the frames measured change
// nothing.
void FrameTrainingOpen100kFiltered(benchmark::State& state)
{
    Kestrune& k = *g_bench->kestrune;
    if (!openTrainingList(state))
        return;
    ImGuiWindow* list = ImGui::FindWindowByName("##Combo_00");
    if (!list) {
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
    const OpenList& open = g_bench->kestrune->settingsPage.openList;
    const std::uint64_t before = open.filterPasses;
    ImGui::GetIO().AddInputCharactersUTF8("number 12");
    g_bench->frame(Bench::Shows::Page);
    g_bench->tapEnter();
    // The pass carries on over the next frames, a slice a frame: the frames
    // measured come after it, with nothing left to filter.
    for (int i = 0; i < 10000 && !open.pass.done(trainingMaps.size()); ++i)
        g_bench->frame(Bench::Shows::Page);
    const std::uint64_t typed = open.filterPasses;
    if (typed == before || !open.pass.done(trainingMaps.size()))
        state.SkipWithError("the filter was not applied");
    for (auto _ : state)
        g_bench->measuredFrame(Bench::Shows::Page);
    if (open.filterPasses != typed)
        state.SkipWithError("the filter was applied again on frames that changed nothing");
    g_bench->closeLists();
    k.loadTraining = false;
    k.loadFreeplay = true;
}
BENCHMARK(FrameTrainingOpen100kFiltered)->UseRealTime();

// Every label shared by two rows: each row draws its greyed code after the
// label. What tells them apart was made before the measured frames (when the
// list changed); a frame only draws it.
void FrameTrainingOpen100kShared(benchmark::State& state)
{
    Kestrune& k = *g_bench->kestrune;
    MapList shared;
    shared.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        shared.push_back({"A503-264C-A7EB-" + std::to_string(1000000 + i), "Training pack number " + std::to_string(i / 2)});
    MapList kept = trainingMaps;
    replaceTrainingMaps(std::move(shared));
    openTrainingList(state);
    const std::uint64_t made = k.settingsPage.trainingTails.made;
    for (auto _ : state)
        g_bench->measuredFrame(Bench::Shows::Page);
    if (k.settingsPage.trainingTails.made != made)
        state.SkipWithError("the rows were told apart again on frames that changed nothing");
    g_bench->closeLists();
    replaceTrainingMaps(std::move(kept));
    k.loadTraining = false;
    k.loadFreeplay = true;
}
BENCHMARK(FrameTrainingOpen100kShared)->UseRealTime();

// Once per change of a list, not per frame: 100,000 workshop maps, every file
// name in two folders ("<n>/Course<n/2>.upk"), told apart by folder.
void TellApart100kWorkshopMaps(benchmark::State& state)
{
    MapList maps;
    maps.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        maps.push_back({std::to_string(i) + "/Maps/Course" + std::to_string(i / 2) + ".upk", "Course" + std::to_string(i / 2)});
    for (auto _ : state)
        benchmark::DoNotOptimize(folderTails(maps, [](const MapChoice& row) { return std::string_view(row.loadArg); }));
}
BENCHMARK(TellApart100kWorkshopMaps)->UseRealTime()->Unit(benchmark::kMillisecond);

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

// The look at the host's context: some twenty reads of its memory, each a
// system call, inside the host's window as the page makes it.
void CheckHostContext(benchmark::State& state)
{
    g_bench->closeLists();
    ImGui::NewFrame();
    ImGui::Begin("Kestrune###settings");
    for (auto _ : state)
        benchmark::DoNotOptimize(hostContextMisfit(g_bench->context));
    ImGui::End();
    ImGui::Render();
}
BENCHMARK(CheckHostContext)->UseRealTime();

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
    int status = 0;
    {
        Bench bench;
        g_bench = &bench;
        MapList rows;
        for (int i = 0; i < 100000; ++i)
            rows.push_back({"A503-264C-A7EB-" + std::to_string(1000000 + i),
                            "Training pack number " + std::to_string(i)});
        replaceTrainingMaps(std::move(rows));
        // The floor is only a floor while it draws what the page draws.
        bench.closeLists();
        bench.copyBareValues();
        const Bench::Shape page = bench.shapeOf(Bench::Shows::Page);
        const Bench::Shape bare = bench.shapeOf(Bench::Shows::SameWidgetsBare);
        if (page == bare) {
            RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            std::printf("\n");
            reporter.printRatio("page drawn, pickers closed / the same widgets bare (target <= 1.15)", "FramePageClosed/real_time", "FrameSameWidgetsBare/real_time");
            reporter.printRatio("page drawn, pickers closed / empty window", "FramePageClosed/real_time", "FrameEmptyWindow/real_time");
            reporter.printRatio("\"Maps\" list open, with its save / page closed (target <= 1.5)", "FramePageMapsOpen/real_time", "FramePageClosed/real_time");
            reporter.printRatio("100,000-row list open / \"Maps\" list open (target <= 2)", "FrameTrainingOpen100k/real_time", "FramePageMapsOpen/real_time");
            reporter.printRatio("100,000-row list open, filtered to 1% / \"Maps\" list open (target <= 2)", "FrameTrainingOpen100kFiltered/real_time", "FramePageMapsOpen/real_time");
            reporter.printRatio("100,000-row list, every label shared by two rows, open / \"Maps\" list open (target <= 2)", "FrameTrainingOpen100kShared/real_time", "FramePageMapsOpen/real_time");
            reporter.printRatio("telling apart 100,000 workshop maps of shared names, once / page closed", "TellApart100kWorkshopMaps/real_time", "FramePageClosed/real_time");
            reporter.printRatio("one stat of the settings file / page closed", "StatOfSettingsFile/real_time", "FramePageClosed/real_time");
            reporter.printRatio("the look at the host's context, once per context / page closed", "CheckHostContext/real_time", "FramePageClosed/real_time");
        } else {
            std::fprintf(stderr,
                         "settings_page_bench: the bare widgets stand %.0f px tall in %d vertices, the page %.0f px "
                         "in %d: they no longer draw the same items (ui/page_items.h)\n",
                         bare.height, bare.vertices, page.height, page.vertices);
            status = 1;
        }
        g_bench = nullptr;
    }
    benchmark::Shutdown();
    fs::current_path(previous);
    fs::remove_all(folder);
    return status;
}
