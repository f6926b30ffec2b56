// Nothing thrown reaches the host: every call the host makes into the plugin
// catches what its body throws, says so once in the log, and leaves the
// plugin as it was. Faults are planted through the test build's seam
// (tests/fixtures/planted_faults.cpp): a file "plant-fault" naming the place.
#include "fixture.h"

#include "host/game.h"
#include "host_program/ui_driver.h"
#include "maps/map_choice.h"
#include "plugin/boundary.h"
#include "ui/settings_page.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

void plant(const std::string& place) { writeFile("plant-fault", place + "\n"); }
void clearFaults() { fs::remove("plant-fault"); }

// The page as the host calls it, checking at each call that Dear ImGui's
// stacks are as they were before it: the host's window current, as deep, no
// popup left open. (Dear ImGui 1.86 would hide a window left open at the
// end of the frame; the host's 1.75 would not.)
class WatchedPage : public BakkesMod::Plugin::PluginSettingsWindow {
public:
    explicit WatchedPage(std::function<Kestrune*()> page) : page_(std::move(page)) {}
    std::string pluginName() override { return page_()->pluginName(); }
    void attachImGuiContext(std::uintptr_t context) override
    {
        context_ = reinterpret_cast<ImGuiContext*>(context);
        page_()->attachImGuiContext(context);
    }
    void drawSettingsPage() override
    {
        const ImGuiContext& g = *context_;
        const ImGuiWindow* const window = g.CurrentWindow;
        const int windows = g.CurrentWindowStack.Size, popups = g.BeginPopupStack.Size;
        const int ids = window->IDStack.Size;
        page_()->drawSettingsPage();
        if (g.CurrentWindow != window || g.CurrentWindowStack.Size != windows || g.BeginPopupStack.Size != popups ||
            window->IDStack.Size != ids)
            ++unbalanced;
    }
    int unbalanced = 0;  // calls that left the stacks otherwise

private:
    std::function<Kestrune*()> page_;
    ImGuiContext* context_ = nullptr;
};

// The plugin with its settings page in the host's window.
struct Loaded {
    Loaded()
    {
        std::memset(newTrainingCode, 0, sizeof newTrainingCode);
        std::memset(newTrainingName, 0, sizeof newTrainingName);
        writeFile(fs::path("mods") / "Alpha.upk", "");
        writeFile(fs::path("mods") / "Beta.upk", "");
        h.load();
        h.console("kestrune_mods_folder " + (fs::absolute(dir.path()) / "mods").string());
        h.take();
    }
    bool ui(const std::string& args)
    {
        std::string error;
        return driver.run(args, &error);
    }

    ScratchDir dir;
    PluginHarness h;
    WatchedPage page{[this] { return h.kestrune; }};
    UiDriver driver{[this] { return static_cast<BakkesMod::Plugin::PluginSettingsWindow*>(&page); },
                    [this](const std::string& text) { h.host.say(text); }};
};

// What the plugin holds that a call could change.
struct State {
    bool enabled, playerWon, stayInLobbyOnWin, nextMapEachMatch, loadWorkshop;
    std::int32_t freeplayIndex, workshopIndex;
    std::vector<std::string> workshopRows;
    std::string workshopFolder;
    bool operator==(const State&) const = default;
};

State stateOf(const Kestrune& k)
{
    State s{k.enabled, k.playerWon, k.stayInLobbyOnWin, k.nextMapEachMatch, k.loadWorkshop,
            k.freeplayIndex, k.workshopIndex, {}, k.workshopFolder};
    for (const MapChoice& row : workshopMaps)
        s.workshopRows.push_back(row.loadArg);
    return s;
}

std::vector<std::string> logLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.rfind("log: ", 0) == 0)
            out.push_back(line);
    return out;
}

// Each call the host makes, with a fault planted inside its body once the
// body has done its work (a decision made, a value read, a folder scanned)
// and before that work is taken in: the call returns, the log has one line
// for it, the host was told nothing else, and the plugin is as it was. Run
// whole first, each call changes what the faulted one must leave alone.
TEST(Boundary, ACallThatThrowsChangesNothingAndSaysSoOnce)
{
    struct Row {
        const char* what;
        const char* place;                     // where the fault is planted, inside the body
        std::function<void(Loaded&)> prepare;  // so that the whole call changes something
        std::function<void(Loaded&)> call;     // what the host does
        bool changes = true;                   // the whole call changes the plugin's state
    };
    const auto nothing = [](Loaded&) {};
    const Row rows[] = {
        // Whole, it loads a map, queues and moves to the next map.
        {"the match-end hook, its steps decided", "match_end_decided",
         [](Loaded& l) {
             l.h.console("kestrune_enabled 1");
             l.h.console("kestrune_rotate 1");
             l.h.kestrune->loadFreeplay = true;
             l.h.kestrune->requeue = true;
             l.h.take();
         },
         [](Loaded& l) { l.h.host.runFunction(sim::kMatchEnded); }},
        {"the stat hook, the local player's win seen", "win_seen", nothing,
         [](Loaded& l) { l.h.host.announceStat("Win", "local"); }},
        {"the ready-to-start hook", "new_match", [](Loaded& l) { l.h.kestrune->playerWon = true; },
         [](Loaded& l) { l.h.host.runFunction(sim::kReadyToStart); }},
        {"the master switch's callback, the value read", "enabled_read", nothing,
         [](Loaded& l) { l.h.console("kestrune_enabled 1"); }},
        {"the stay option's callback, the value read", "stay_read", nothing,
         [](Loaded& l) { l.h.console("kestrune_stay_in_lobby 1"); }},
        {"the routine's callback, the value read", "rotate_read", nothing,
         [](Loaded& l) { l.h.console("kestrune_rotate 1"); }},
        // Thrown after the new folder was scanned (a third map found), before
        // it is taken in: the list and the folder shown stay the old ones.
        {"the mods folder's callback, after its scan", "workshop_scan", nothing,
         [](Loaded& l) {
             writeFile(fs::path("mods") / "Gamma.upk", "");
             l.h.console("kestrune_mods_folder " + (fs::absolute(l.dir.path()) / "mods" / ".").string());
         }},
        // Thrown part way down the page, three frames running.
        {"the page, part way down", "page_sections", nothing, [](Loaded& l) { l.ui("frame 3"); }, false},
        // Thrown inside the open list's popup, three frames running.
        {"the page, inside its open list", "picker", nothing,
         [](Loaded& l) {
             l.ui("open Maps");
             l.ui("frame 3");
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.changes) {
            Loaded whole;
            row.prepare(whole);
            const State before = stateOf(*whole.h.kestrune);
            row.call(whole);
            EXPECT_FALSE(stateOf(*whole.h.kestrune) == before) << "the call, run whole, changes nothing";
        }
        Loaded l;
        row.prepare(l);
        l.h.take();
        const State before = stateOf(*l.h.kestrune);
        plant(row.place);
        row.call(l);
        clearFaults();
        // The line once, and no other: a body that went on would log its own,
        // or give the host a command.
        const std::vector<std::string> lines = l.h.take();
        EXPECT_EQ(logLines(lines),
                  std::vector<std::string>{std::string("log: Kestrune: internal error: planted fault at ") + row.place});
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.rfind("cmd: ", 0) == 0; }),
                  0)
            << ::testing::PrintToString(lines);
        EXPECT_TRUE(stateOf(*l.h.kestrune) == before);

        // Dear ImGui's stacks as the host left them: its frame ends well.
        EXPECT_EQ(l.page.unbalanced, 0) << "calls that left Dear ImGui's stacks otherwise";
        // And the plugin carries on: the page draws and takes a pick.
        EXPECT_TRUE(l.ui("pick Maps \"Salty Shores\""));
        EXPECT_NE(l.h.kestrune->freeplayIndex, before.freeplayIndex);
    }
}

// onLoad goes on past a step that fails: the list it fills stays empty, and
// the hooks are registered all the same.
TEST(Boundary, LoadGoesOnPastAFailedScan)
{
    ScratchDir dir;
    writeFile("kestrune_settings.cfg", "0\n1 0 0\n3 0 0\n");  // Freeplay, its fourth map
    workshopMaps = {{"kept", "kept"}};  // what an earlier load found
    PluginHarness h;
    plant("workshop_scan");
    h.load();
    clearFaults();
    EXPECT_EQ(logLines(h.take()), (std::vector<std::string>{"log: Kestrune loaded!",
                                               "log: Kestrune: internal error: planted fault at workshop_scan"}));
    EXPECT_EQ(workshopMaps.size(), 1u) << "the list the failed scan had to replace is gone";
    EXPECT_TRUE(h.kestrune->loadFreeplay && h.kestrune->freeplayIndex == 3) << "the settings were not read";
    h.console("kestrune_enabled 1");
    h.host.runFunction(sim::kMatchEnded);
    const std::vector<std::string> lines = h.take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "cmd: load_freeplay " + freeplayMaps[3].loadArg), lines.end())
        << "no hook was registered: " << ::testing::PrintToString(lines);
    workshopMaps.clear();
}

// The same for the two reads of onLoad's own files: a fault inside either
// step ends that step alone, and the load goes on to the next and to the hooks.
TEST(Boundary, LoadGoesOnPastAFailedReadOfEitherFile)
{
    struct Row {
        const char* place;
        bool settingsTaken;  // the settings step still took the file's values
    };
    const Row rows[] = {
        {"training_read", true},   // after the training file was read
        {"settings_read", false},  // after the settings file was read, before its values are taken
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.place);
        ScratchDir dir;
        writeFile("kestrune_settings.cfg", "0\n1 0 0\n3 0 0\n");  // Freeplay, its fourth map
        writeFile("training_maps.txt", "A1,One\nB2,Two\n");
        PluginHarness h;
        plant(row.place);
        h.load();
        clearFaults();
        std::vector<std::string> errors = logLines(h.take());
        std::erase_if(errors, [](const std::string& line) { return line.find("internal error") == std::string::npos; });
        EXPECT_EQ(errors, std::vector<std::string>{std::string("log: Kestrune: internal error: planted fault at ") +
                                                   row.place});
        EXPECT_EQ(trainingMaps.size(), 2u) << "the training file was not read";
        EXPECT_EQ(h.kestrune->loadFreeplay && h.kestrune->freeplayIndex == 3, row.settingsTaken);
        // Freeplay chosen by hand where the settings were not taken: the hook shows.
        h.kestrune->loadFreeplay = true;
        h.kestrune->freeplayIndex = 3;
        h.console("kestrune_enabled 1");
        h.host.runFunction(sim::kMatchEnded);
        const std::vector<std::string> lines = h.take();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "cmd: load_freeplay " + freeplayMaps[3].loadArg), lines.end())
            << "no hook was registered: " << ::testing::PrintToString(lines);
    }
    trainingMaps.clear();
}

// What the line says for something that is not a std::exception, and a run
// of failures given a flag says it once, until a call succeeds.
TEST(Boundary, TheLineForAnyThrowAndOnceForARun)
{
    ScratchDir dir;
    PluginHarness h;
    h.load();
    h.take();
    atBoundary("test", [] { throw 42; });
    atBoundary("test", [] { throw std::length_error("too long"); });
    bool failing = false;
    for (int i = 0; i < 3; ++i)
        atBoundary("test", [] { throw std::runtime_error("again"); }, &failing);
    atBoundary("test", [] {}, &failing);
    EXPECT_FALSE(failing);
    atBoundary("test", [] { throw std::runtime_error("after a good call"); }, &failing);
    EXPECT_EQ(logLines(h.take()), (std::vector<std::string>{"log: Kestrune: internal error: an exception of unknown type",
                                                 "log: Kestrune: internal error: too long",
                                                 "log: Kestrune: internal error: again",
                                                 "log: Kestrune: internal error: after a good call"}));
}

}  // namespace
