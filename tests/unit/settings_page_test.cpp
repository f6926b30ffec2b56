// The settings page as a user drives it: Dear ImGui input through the host's
// settings window, and then what shows, which files are written, and what
// the plugin does on the next match end.
#include "allocation_count.h"
#include "fixture.h"

#include "maps/file_stamp.h"
#include "maps/map_choice.h"
#include "maps/mods_folder.h"
#include "maps/safe_write_internal.h"
#include "maps/settings_file.h"
#include "maps/settings_save_check.h"
#include "maps/safe_write_internal.h"
#include "maps/settings_save_check_internal.h"
#include "maps/workshop_scan_internal.h"
#include "maps/training_file.h"
#include "host_program/imgui_compat.h"
#include "host_program/ui_driver.h"
#include "ui/page_items.h"
#include "ui/settings_page.h"

#include <imgui.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if !defined(_WIN32)
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  if !defined(NOMINMAX)  // MinGW's C++ library defines it already, as 1
#    define NOMINMAX
#  endif
#  include <windows.h>
#endif

using testing_support::PluginHarness;
using testing_support::ScratchDir;
using testing_support::onDisk;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

namespace fs = std::filesystem;

// The plugin in a scratch working directory, and the host's settings window
// over its page. Files meant for the plugin go in before `load`.
struct Page {
    Page()
    {
        std::memset(newTrainingCode, 0, sizeof newTrainingCode);
        std::memset(newTrainingName, 0, sizeof newTrainingName);
    }
    void load()
    {
        h.load();
        h.take();
    }

    // A `ui` line that must work.
    void ui(const std::string& args)
    {
        std::string error;
        EXPECT_TRUE(driver.run(args, &error)) << "ui " << args << ": " << error;
    }
    // A `ui` line, or a host console line after "console ".
    void line(const std::string& text)
    {
        if (text.rfind("console ", 0) == 0)
            h.console(text.substr(8));
        else
            ui(text);
    }
    bool settingsWritten() const { return fs::exists(kSettingsFileName); }
    void forgetSettingsFile() { fs::remove(kSettingsFileName); }
    // A file's text as a text-mode stream gives it back, CR LF read as a line
    // feed on Windows, to compare with the writers' own text.
    static std::string readText(const fs::path& file)
    {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    ScratchDir dir;
    PluginHarness h;
    UiDriver driver{[this] { return static_cast<BakkesMod::Plugin::PluginSettingsWindow*>(h.kestrune); },
                    [this](const std::string& text) { h.host.say(text); }};
};

// Whether the page shows `text`, which may be wrapped over several lines.
// The scan's entry limit lowered for a while.
class EntryLimitForTest {
public:
    explicit EntryLimitForTest(std::size_t limit) : previous_(scanEntryLimit) { scanEntryLimit = limit; }
    ~EntryLimitForTest() { scanEntryLimit = previous_; }

private:
    std::size_t previous_;
};

bool pageShows(Page& p, std::string text)
{
    std::string page = p.driver.shownPage();
    const auto blank = [](char c) { return c == ' ' || c == '\n'; };
    std::erase_if(page, blank);
    std::erase_if(text, blank);
    return page.find(text) != std::string::npos;
}

std::vector<std::string> matchEnd(Page& p)
{
    p.h.take();
    p.h.console("kestrune_enabled 1");
    p.h.host.runFunction(sim::kMatchEnded);
    std::vector<std::string> commands;
    for (const std::string& line : p.h.take())
        if (line.rfind("cmd: ", 0) == 0)
            commands.push_back(line.substr(5));
    return commands;
}

//-----------------------------------------------------------------------------
// Saving
//-----------------------------------------------------------------------------

TEST(SettingsPage, SavesAtItsMomentsAndNoOthers)
{
    struct Row {
        const char* what;
        std::vector<std::string> before;  // not watched
        std::vector<std::string> action;
        bool saves;
    };
    const Row rows[] = {
        {"enable box toggled", {}, {"click \"Enable Kestrune\""}, true},
        {"Reque toggled", {}, {"click Reque"}, true},
        {"stay in lobby toggled", {}, {"click \"Win = Stay in Lobby\""}, false},
        {"Freeplay clicked", {}, {"click Freeplay"}, true},
        {"Training clicked", {}, {"click Training"}, true},
        {"Workshop clicked", {}, {"click Workshop"}, true},
        // the type already chosen, clicked again: written again, same values
        {"active type clicked again", {"click Freeplay"}, {"click Freeplay"}, true},
        {"list opened", {}, {"open Maps"}, true},
        {"row picked", {}, {"pick Maps #5"}, true},
        // the frame of the close draws the page with the list shut
        {"list closed", {"open Maps"}, {"close", "frame 3"}, false},
        {"typing", {}, {"type \"Training Map Code\" A1B2", "type \"Training Map Name\" Saves"}, false},
        {"hovering", {}, {"hover Reque", "hover \"Add Training Map\""}, false},
        // the button saves whether or not a pack was added
        {"add with the name empty", {"type \"Training Map Code\" A1B2"}, {"click \"Add Training Map\""}, true},
        {"frames alone", {}, {"frame 5"}, false},
        {"variable set at the console", {}, {"console kestrune_enabled 1", "frame 2"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Page p;
        p.load();
        for (const std::string& line : row.before)
            p.line(line);
        p.forgetSettingsFile();
        for (const std::string& line : row.action)
            p.line(line);
        EXPECT_EQ(p.settingsWritten(), row.saves);
    }
}

// The clock that paces the open list's looks at the settings file, stopped
// for the test's duration: it moves only when the test moves it.
struct StoppedClock {
    StoppedClock()
    {
        now = std::chrono::steady_clock::now();
        setSaveCheckClock([] { return now; });
    }
    ~StoppedClock() { setSaveCheckClock(nullptr); }
    void advance(std::chrono::milliseconds by) { now += by; }
    static inline std::chrono::steady_clock::time_point now;
};

// While a list is open the file keeps holding the page's values: taken away,
// it is back within a quarter second, every time, until the list closes.
TEST(SettingsPage, OpenListKeepsTheFileUntilItCloses)
{
    StoppedClock clock;
    Page p;
    p.load();
    p.ui("open Maps");
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        p.forgetSettingsFile();
        clock.advance(kPacedLookInterval);
        p.ui("frame");
        EXPECT_TRUE(p.settingsWritten());
    }
    p.ui("close");
    p.forgetSettingsFile();
    clock.advance(kPacedLookInterval);
    p.ui("frame");
    EXPECT_FALSE(p.settingsWritten());
}

// Writes `bytes` over the start of `file` and sets its last-write time back
// to what it was, exactly (std::filesystem on MinGW keeps whole seconds).
void editInPlaceKeepingTime(const fs::path& file, std::string_view bytes)
{
#if defined(_WIN32)
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    FILETIME written{};
    DWORD count = 0;
    EXPECT_TRUE(GetFileTime(handle, nullptr, nullptr, &written));
    EXPECT_TRUE(WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr));
    EXPECT_TRUE(SetFileTime(handle, nullptr, nullptr, &written));
    CloseHandle(handle);
#else
    const auto time = fs::last_write_time(file);
    std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << bytes;
    fs::last_write_time(file, time);
#endif
}

// The save check's clock set ahead for a while: every stamp has settled, so
// after one read back each frame decides by one stat alone.
class ClockAhead {
public:
    ClockAhead() : previous_(saveCheckClock)
    {
        saveCheckClock = [] { return clockNow() + std::int64_t{10} * 1000000000; };
    }
    ~ClockAhead() { saveCheckClock = previous_; }

private:
    std::int64_t (*previous_)();
};

// An open list saves every frame, but looks at the file only four times a
// second while nothing changes, and writes only when the file is not what
// the page wrote: whatever happened to it, the page's bytes are back within a
// quarter second, and the frames before that touch no file. Each row runs
// twice: right after the write, where the file's bytes are read back, and
// with the clock past the stamp's grain, where one stat of the file alone
// decides.
TEST(SettingsPage, OpenListPutsTheFileBackWithinAQuarterSecond)
{
    const std::string pageBytes = formatSettings({false, true, false, false, 11, 0, 0});
    struct Row {
        const char* what;
        std::function<void()> disturb;
    };
    const Row rows[] = {
        {"edited by hand", [] { writeFile(kSettingsFileName, "1\n0 0 1\n3 4 5\n"); }},
        {"removed", [] { fs::remove(kSettingsFileName); }},
        // new identity, same size and modification time: only the identity tells
        {"replaced by another file",
         [] {
             const auto time = fs::last_write_time(kSettingsFileName);
             writeFile("other.cfg", "1\n0 0 1\n22 0 0\n");
             fs::last_write_time("other.cfg", time);
             fs::rename("other.cfg", kSettingsFileName);
         }},
        // same size, written again in place, its time put back to the tick:
        // only the change time tells
        {"edited in place, time put back",
         [] {
             const FileStamp before = stampOf(kSettingsFileName);
             editInPlaceKeepingTime(kSettingsFileName, "1");
             const FileStamp after = stampOf(kSettingsFileName);
             ASSERT_EQ(after.size, before.size);
             ASSERT_EQ(after.modified, before.modified);
         }},
    };
    for (const bool oneStat : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (oneStat ? ", by one stat" : ", read back"));
            std::optional<ClockAhead> ahead;
            if (oneStat)
                ahead.emplace();
            StoppedClock clock;
            Page p;
            writeFile(kSettingsFileName, "0\n1 0 0\n11 0 0\n");
            p.load();
            p.ui("open Maps");
            p.ui("frame 3");
            ASSERT_EQ(readFile(kSettingsFileName), onDisk(pageBytes));
            row.disturb();
            const std::string disturbed = readFile(kSettingsFileName);
            const std::uint64_t& fileSystemCalls = p.h.kestrune->settingsOnDisk.fileSystemCalls;
            const std::uint64_t calls = fileSystemCalls;
            clock.advance(kPacedLookInterval - std::chrono::milliseconds(1));
            p.ui("frame 5");
            EXPECT_EQ(fileSystemCalls, calls) << "a frame between the looks touched the file system";
            EXPECT_EQ(readFile(kSettingsFileName), disturbed);
            clock.advance(std::chrono::milliseconds(1));
            p.ui("frame");
            EXPECT_EQ(readFile(kSettingsFileName), onDisk(pageBytes));
        }
    }
}

// Frames that would write the same bytes write nothing, even when they look:
// no temporary file is made, and the file stays the very same file. A change
// of the values is written in its own frame, whatever the clock says.
TEST(SettingsPage, UnchangedFramesLeaveTheFileAsItIs)
{
    StoppedClock clock;
    Page p;
    p.load();
    p.ui("open Maps");
    p.ui("frame 2");
    const FileStamp before = stampOf(kSettingsFileName);
    ASSERT_TRUE(before.exists);
    std::vector<fs::path> files;
    const std::uint64_t calls = p.h.kestrune->settingsOnDisk.fileSystemCalls;
    for (int frame = 0; frame < 20; ++frame) {
        clock.advance(kPacedLookInterval);
        p.ui("frame");
        for (const fs::directory_entry& entry : fs::directory_iterator("."))
            if (entry.path().filename() != kSettingsFileName)
                files.push_back(entry.path());
    }
    EXPECT_GE(p.h.kestrune->settingsOnDisk.fileSystemCalls, calls + 20) << "each frame was to look at the file";
    EXPECT_EQ(files, std::vector<fs::path>{});
    EXPECT_EQ(stampOf(kSettingsFileName), before);
    // A pick is a change: written in the frame of the click.
    p.ui("pick Maps #7");
    EXPECT_EQ(Page::readText(kSettingsFileName), formatSettings({false, false, false, false, 7, 0, 0}));
}

// A frame that changes nothing makes no path, no string, no allocation of the
// plugin's own (Dear ImGui's are its own business), with a list open or not:
// only the name that the host's `getCvar` takes by value, for the lookup of
// "kestrune_enabled" that every frame makes.
TEST(SettingsPage, AFrameThatChangesNothingAllocatesOnlyTheVariablesName)
{
    // The page, its allocations counted while it draws.
    struct CountedPage : BakkesMod::Plugin::PluginSettingsWindow {
        explicit CountedPage(Kestrune* page) : page(page) {}
        void drawSettingsPage() override
        {
            const std::uint64_t before = testing_support::allocationsMade();
            page->drawSettingsPage();
            allocations = testing_support::allocationsMade() - before;
        }
        std::string pluginName() override { return page->pluginName(); }
        void attachImGuiContext(std::uintptr_t context) override { page->attachImGuiContext(context); }
        Kestrune* page;
        std::uint64_t allocations = 0;
    };
    struct Row {
        const char* what;
        const char* settings;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"lists closed", "0\n1 0 0\n3 0 0\n", {}},
        {"\"Maps\" open", "0\n1 0 0\n3 0 0\n", {"open Maps"}},
        {"a long list open and filtered", "0\n0 1 0\n5 2 0\n", {"open \"Training Packs\"", "type Filter Pack 12"}},
        {"after a refused add", "0\n0 1 0\n5 2 0\n", {"click \"Add Training Map\""}},
    };
    std::string packs;
    for (int i = 0; i < 2000; ++i)
        packs += "C" + std::to_string(i) + ",Pack " + std::to_string(i) + "\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StoppedClock clock;
        Page p;
        writeFile(kSettingsFileName, row.settings);
        writeFile(kTrainingFileName, packs);
        p.load();
        CountedPage counted(p.h.kestrune);
        UiDriver driver([&] { return &counted; }, [](const std::string&) {});
        std::string error;
        for (const std::string& line : row.lines)
            ASSERT_TRUE(driver.run(line, &error)) << line << ": " << error;
        ASSERT_TRUE(driver.run("frame 3", &error));

        const std::uint64_t before = testing_support::allocationsMade();
        const CVarWrapper lookup = p.h.kestrune->cvars->getCvar("kestrune_enabled");
        const std::uint64_t lookupAllocations = testing_support::allocationsMade() - before;
        ASSERT_TRUE(lookup);
        ASSERT_TRUE(driver.run("frame", &error));
        EXPECT_EQ(counted.allocations, lookupAllocations);
    }
}

TEST(SettingsPage, RequeReachesTheFileWithTheNextSave)
{
    Page p;
    writeFile(kSettingsFileName, "1\n0 1 0\n7 1 4\n");
    p.load();
    p.ui("click \"Reque\"");  // off in the object only
    p.ui("click Training");
    EXPECT_EQ(Page::readText(kSettingsFileName), formatSettings({false, false, true, false, 7, 1, 4}));
}

//-----------------------------------------------------------------------------
// The check box and the console variable
//-----------------------------------------------------------------------------

TEST(SettingsPage, BoxAndVariableFollowEachOther)
{
    Page p;
    p.load();
    p.h.console("kestrune_enabled 1");
    p.ui("frame");
    EXPECT_TRUE(p.h.kestrune->enabled);
    // The box shows the variable: a click unticks it and sets the variable.
    p.ui("click \"Enable Kestrune\"");
    EXPECT_FALSE(p.h.kestrune->enabled);
    p.h.take();
    p.h.console("kestrune_enabled");
    EXPECT_EQ(p.h.take(), std::vector<std::string>{"host: kestrune_enabled = 0"});
    p.ui("click \"Enable Kestrune\"");
    p.h.console("kestrune_enabled");
    EXPECT_EQ(p.h.take(), std::vector<std::string>{"host: kestrune_enabled = 1"});
}

TEST(SettingsPage, StayInLobbyBoxAndItsVariableFollowEachOther)
{
    Page p;
    p.load();
    p.ui("click \"Win = Stay in Lobby\"");
    EXPECT_TRUE(p.h.kestrune->stayInLobbyOnWin);
    p.h.take();
    p.h.console("kestrune_stay_in_lobby");
    EXPECT_EQ(p.h.take(), std::vector<std::string>{"host: kestrune_stay_in_lobby = 1"});
    // Set at the console: the field follows at once, the box in the next frame.
    p.h.console("kestrune_stay_in_lobby 0");
    EXPECT_FALSE(p.h.kestrune->stayInLobbyOnWin);
    p.ui("click \"Win = Stay in Lobby\"");
    EXPECT_TRUE(p.h.kestrune->stayInLobbyOnWin) << "the box showed the variable's 0";
    EXPECT_FALSE(p.settingsWritten());
}

TEST(SettingsPage, WithoutTheVariableOnlyTheTitleShows)
{
    Page p;  // not loaded: the host knows no "kestrune_enabled"
    EXPECT_EQ(p.driver.shownIn("Enable Kestrune"), std::nullopt);
    std::string error;
    EXPECT_FALSE(p.driver.run("click Freeplay", &error));
    EXPECT_EQ(error, "no \"Freeplay\" on the page; it shows no item");
    EXPECT_FALSE(p.settingsWritten());
}

//-----------------------------------------------------------------------------
// Pickers
//-----------------------------------------------------------------------------

TEST(SettingsPage, PickersShowAsTheFlagsAndListsSay)
{
    struct Row {
        const char* what;
        const char* settings;  // null: no file
        const char* packs;     // training_maps.txt, null: none
        std::optional<std::string> maps, training;  // previews; nullopt: no picker
    };
    const Row rows[] = {
        // first run: no type chosen, "Maps" on its first row
        {"first run", nullptr, nullptr, "AquaDome", std::nullopt},
        {"Freeplay row 11", "0\n1 0 0\n11 0 0\n", nullptr, "DFH Stadium", std::nullopt},
        // an index outside its list shows an empty preview
        {"freeplay index 74", "0\n1 0 0\n74 0 0\n", nullptr, "", std::nullopt},
        {"freeplay index -1", "0\n1 0 0\n-1 0 0\n", nullptr, "", std::nullopt},
        {"training index past the end", "0\n0 1 0\n0 2 0\n", "A,One\nB,Two\n", std::nullopt, ""},
        // Training chosen with no packs: no picker at all
        {"training, empty list", "0\n0 1 0\n0 0 0\n", nullptr, std::nullopt, std::nullopt},
        {"training row 1", "0\n0 1 0\n0 1 0\n", "A,One\nB,Two\n", std::nullopt, "Two"},
        // Freeplay and Training both on (hand-edited): only the training picker
        {"freeplay and training", "0\n1 1 0\n0 0 0\n", "A,One\n", std::nullopt, "One"},
        // Workshop on with no maps found: no picker, and no "Maps" either
        {"workshop, empty list", "0\n0 0 1\n0 0 0\n", nullptr, std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Page p;
        if (row.settings)
            writeFile(kSettingsFileName, row.settings);
        if (row.packs)
            writeFile(kTrainingFileName, row.packs);
        p.load();
        EXPECT_EQ(p.driver.shownIn("Maps"), row.maps);
        EXPECT_EQ(p.driver.shownIn("Training Packs"), row.training);
        EXPECT_EQ(p.driver.shownIn("Workshop Maps"), std::nullopt);
        // The remove button goes with the training picker.
        EXPECT_EQ(p.driver.shownIn("Remove Training Map").has_value(), row.training.has_value());
    }
}

TEST(SettingsPage, FirstPackAddedWhileTrainingIsChosen)
{
    Page p;
    p.load();
    p.ui("click Training");
    EXPECT_EQ(p.driver.shownIn("Training Packs"), std::nullopt);
    p.ui("type \"Training Map Code\" A1B2-C3D4");
    p.ui("type \"Training Map Name\" Air dribbles");
    p.ui("click \"Add Training Map\"");
    EXPECT_EQ(p.driver.shownIn("Training Packs"), "Air dribbles");
    EXPECT_EQ(matchEnd(p), std::vector<std::string>{"load_training A1B2-C3D4"});
}

TEST(SettingsPage, RowsShowTheirWholeLabelAndAClickSelectsThatRow)
{
    Page p;
    writeFile(kSettingsFileName, "0\n0 1 0\n0 0 0\n");
    writeFile(kTrainingFileName, "X1,x##y\nX2,x\nX3,x##y\nX4,a###b\nX5, lead\n");
    p.load();
    p.ui("open \"Training Packs\"");
    // The same label twice: each row is its own, and shows its code.
    EXPECT_EQ(p.driver.shownRows(), "x##y  (X1)\nx\nx##y  (X3)\na###b\n lead");
    p.ui("pick \"Training Packs\" #2");
    EXPECT_EQ(p.h.kestrune->trainingIndex, 2);
    EXPECT_EQ(p.driver.shownIn("Training Packs"), "x##y  (X3)");  // the preview shows all, "##" too
    p.ui("pick \"Training Packs\" x");
    EXPECT_EQ(p.h.kestrune->trainingIndex, 1);
    p.ui("pick \"Training Packs\" \" lead\"");
    EXPECT_EQ(p.h.kestrune->trainingIndex, 4);
    EXPECT_EQ(matchEnd(p), std::vector<std::string>{"load_training X5"});
}

// Dear ImGui's combo shows a preview only up to a "##": the closed picker
// shows the chosen name whole all the same, as the open list does.
TEST(SettingsPage, ThePreviewShowsTheWholeName)
{
    const char* const labels[] = {
        "Drills ## Week 2",  // a pair in the middle
        "a###b",             // three in a row
        "####",              // nothing but
        "##lead",            // at the start
        "end##",             // at the end
        "Drill #1",          // one alone, as it always showed
    };
    for (const char* label : labels) {
        SCOPED_TRACE(label);
        Page p;
        writeFile(kSettingsFileName, "0\n0 1 0\n0 0 0\n");
        writeFile(kTrainingFileName, std::string("A1,") + label + "\n");
        p.load();
        EXPECT_EQ(p.driver.shownIn("Training Packs"), label);
        // Open, the list shows the same name, and picking it keeps the preview.
        p.ui("open \"Training Packs\"");
        EXPECT_EQ(p.driver.shownRows(), label);
        p.ui("pick \"Training Packs\" #0");
        EXPECT_EQ(p.driver.shownIn("Training Packs"), label);
    }
}

TEST(SettingsPage, IndexOutsideItsListStaysUntilARowIsClicked)
{
    Page p;
    writeFile(kSettingsFileName, "0\n1 0 0\n90 0 0\n");
    p.load();
    p.ui("open Maps");
    p.ui("frame 3");
    p.ui("close");
    EXPECT_EQ(p.h.kestrune->freeplayIndex, 90);
    EXPECT_EQ(matchEnd(p), std::vector<std::string>{});
    // The list opened on its first row: the last one is scrolled to.
    p.ui("pick Maps #73");
    EXPECT_EQ(p.h.kestrune->freeplayIndex, 73);
    EXPECT_EQ(p.driver.shownIn("Maps"), freeplayMaps[73].label);
}

// The current row of a list opened by a click: in view, and holding the
// keyboard focus where the release gives a default focus to a list the mouse
// opened (host_program/imgui_compat.h); nothing else holds it.
namespace {
void expectOpenOn(Page& p, const std::string& row)
{
    const std::optional<std::string> shown = p.driver.shownRows();
    ASSERT_TRUE(shown.has_value());
    EXPECT_NE(("\n" + *shown + "\n").find("\n" + row + "\n"), std::string::npos) << *shown;
    if (imgui_compat::kMouseOpenedListFocusesDefaultRow)
        EXPECT_EQ(p.driver.focusedRow(), row);
    else
        EXPECT_EQ(p.driver.focusedRow(), std::nullopt);
}
}  // namespace

// Only the rows in view are drawn: the list still opens on its current row,
// in view (and focused, as the release allows), and `ui pick` reaches any
// row by scrolling to it.
TEST(SettingsPage, ALongListOpensOnItsCurrentRowAndReachesAnyRow)
{
    Page p;
    std::string packs;
    for (int i = 0; i < 100000; ++i)
        packs += "C" + std::to_string(i) + ",Pack " + std::to_string(i) + "\n";
    writeFile(kTrainingFileName, packs);
    writeFile(kSettingsFileName, "0\n0 1 0\n0 61234 0\n");
    p.load();
    p.ui("open \"Training Packs\"");
    p.ui("frame 2");
    expectOpenOn(p, "Pack 61234");
    p.ui("pick \"Training Packs\" #99998");
    EXPECT_EQ(p.h.kestrune->trainingIndex, 99998);
    p.ui("open \"Training Packs\"");
    p.ui("frame 2");
    expectOpenOn(p, "Pack 99998");
    // by what it shows, looked for from the top
    p.ui("pick \"Training Packs\" \"Pack 1500\"");
    EXPECT_EQ(p.h.kestrune->trainingIndex, 1500);
    EXPECT_EQ(matchEnd(p), std::vector<std::string>{"load_training C1500"});
}

// The filter narrows the rows shown; a click stores the row's place in the
// whole list; `ui pick` sees only the rows shown.
TEST(SettingsPage, FilterShowsMatchingRowsAndAClickStoresTheWholeListPosition)
{
    struct Row {
        const char* what;
        const char* filter;
        const char* shown;   // the rows, one per line
        const char* pick;    // a row shown, picked by its text
        int picked;          // its place in the whole list
        const char* hidden;  // a row the filter hides (#N or a quoted text): picking it is an error
    };
    const char* packs = "A,Air dribbles\nB,Saves\nC,Air roll\nD,Wall shots\nE,air ReCoVeRiEs\n";
    const Row rows[] = {
        // empty: every row, as without a filter
        {"empty", "", "Air dribbles\nSaves\nAir roll\nWall shots\nair ReCoVeRiEs", "Wall shots", 3, nullptr},
        // anywhere in the label, any case
        {"word", "AIR", "Air dribbles\nAir roll\nair ReCoVeRiEs", "Air roll", 2, "#1"},
        {"alternatives", "saves,wall", "Saves\nWall shots", "Wall shots", 3, "\"Air roll\""},
        {"excluded", "-air", "Saves\nWall shots", "Saves", 1, "#4"},
        // the widget's own rule: the first alternative that matches decides
        {"excluded, then included", "-roll,air", "Air dribbles\nair ReCoVeRiEs", "air ReCoVeRiEs", 4, "#2"},
        {"included, then excluded", "air,-roll", "Air dribbles\nAir roll\nair ReCoVeRiEs", "Air roll", 2, "#3"},
        {"nothing matches", "zzz", "", nullptr, -1, "#0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Page p;
        writeFile(kSettingsFileName, "0\n0 1 0\n0 0 0\n");
        writeFile(kTrainingFileName, packs);
        p.load();
        p.ui("open \"Training Packs\"");
        p.ui(std::string("type Filter ") + row.filter);
        EXPECT_EQ(p.driver.shownRows(), row.shown);
        if (row.hidden) {
            std::string error;
            EXPECT_FALSE(p.driver.run(std::string("pick \"Training Packs\" ") + row.hidden, &error));
            EXPECT_EQ(p.h.kestrune->trainingIndex, 0);
        }
        if (row.pick) {
            p.ui(std::string("pick \"Training Packs\" \"") + row.pick + "\"");
            EXPECT_EQ(p.h.kestrune->trainingIndex, row.picked);
        }
        // Opened again, the list starts with an empty filter.
        p.ui("close");
        p.ui("open \"Training Packs\"");
        EXPECT_EQ(p.driver.shownRows(), "Air dribbles\nSaves\nAir roll\nWall shots\nair ReCoVeRiEs");
    }
}

// The rows a filter lets through are worked out once per change of the
// filter or of the list, never again on a frame that changes neither: over a
// long list that would stall every frame.
TEST(SettingsPage, AFilterOverALongListIsAppliedOncePerChange)
{
    Page p;
    std::string packs;
    for (int i = 0; i < 20000; ++i)
        packs += "C" + std::to_string(i) + ",Pack " + std::to_string(i) + "\n";
    writeFile(kTrainingFileName, packs);
    writeFile(kSettingsFileName, "0\n0 1 0\n0 0 0\n");
    p.load();
    p.ui("open \"Training Packs\"");
    const auto passes = [&p] { return p.h.kestrune->settingsPage.openList.filterPasses; };
    const std::uint64_t start = passes();
    p.ui("frame 3");
    EXPECT_EQ(passes(), start) << "an empty filter lets every row through as it stands";

    // Typed as a user types, a character a frame: one pass per character.
    const std::string typed = "Pack 1999";
    for (std::size_t n = 1; n <= typed.size(); ++n)
        p.ui("type Filter " + typed.substr(0, n));
    const std::uint64_t typing = passes() - start;
    EXPECT_EQ(typing, typed.size());
    EXPECT_EQ(p.driver.shownRows(), "Pack 1999\nPack 19990\nPack 19991\nPack 19992\nPack 19993\nPack 19994\nPack 19995");
    p.ui("frame 10");
    EXPECT_EQ(passes(), start + typing);
    p.ui("pick \"Training Packs\" \"Pack 19997\"");  // scrolls the list, then closes it
    EXPECT_EQ(passes(), start + typing);
    EXPECT_EQ(p.h.kestrune->trainingIndex, 19997);
}

// A pass over more rows than a frame's slice carries on in the next frames:
// the list shows the rows found so far and says "filtering..." until the
// pass is done, and then shows what a pass made at once shows. A text that
// narrows the last looks only at what that pass kept; one that widens it
// starts again from every row. Typed through Dear ImGui's input; the slice
// is made small so that 3,000 rows take many frames.
TEST(SettingsPage, AFilterPassCarriesOnOverFrames)
{
    std::string packs;
    for (int i = 0; i < 3000; ++i)
        packs += "C" + std::to_string(i) + ",Pack " + std::to_string(i) + "\n";
    // Where the rows each filter lets through stand in the whole list, as a
    // pass made at once finds them (first, since the lists are the module's).
    std::map<std::string, std::vector<std::int32_t>> found;
    {
        Page q;
        writeFile(kTrainingFileName, packs);
        writeFile(kSettingsFileName, "0\n0 1 0\n0 0 0\n");
        q.load();
        q.h.kestrune->settingsPage.openList.sliceBytes = SIZE_MAX;
        q.ui("open \"Training Packs\"");
        for (const char* text : {"pack 1", "pack 12", "pack 2,pack 1", "Pack 15", "Pack 29", "Pack 29,-Pack 299"}) {
            q.ui(std::string("type Filter ") + text);
            found[text] = q.h.kestrune->settingsPage.openList.filteredRows;
        }
    }
    const auto atOnce = [&found](const std::string& text) {
        EXPECT_EQ(found.count(text), 1u) << text;
        return found[text];
    };
    Page p;
    writeFile(kTrainingFileName, packs);
    writeFile(kSettingsFileName, "0\n0 1 0\n0 0 0\n");
    p.load();
    OpenList& open = p.h.kestrune->settingsPage.openList;
    open.sliceBytes = 2048;  // about fifty rows a frame
    const auto saysFiltering = [&p] {
        p.h.take();
        p.ui("text");
        // Beside the filter field's label, on its line: "Filter filtering...".
        const std::vector<std::string> lines = p.h.take();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("host: text: ", 0) == 0 && line.find("filtering...") != std::string::npos;
        });
    };
    const auto finish = [&p, &open] {
        for (int frame = 0; frame < 1000 && !open.pass.done(trainingMaps.size()); ++frame)
            p.ui("frame");
        return open.pass.done(trainingMaps.size());
    };
    p.ui("open \"Training Packs\"");
    EXPECT_FALSE(saysFiltering());

    // Under way: the first rows found show, in list order, and it says so.
    p.ui("type Filter pack 1");
    const std::vector<std::int32_t> all1 = atOnce("pack 1");
    ASSERT_FALSE(open.pass.done(trainingMaps.size()));
    ASSERT_FALSE(open.filteredRows.empty());
    ASSERT_LT(open.filteredRows.size(), all1.size());
    EXPECT_TRUE(std::equal(open.filteredRows.begin(), open.filteredRows.end(), all1.begin()));
    EXPECT_EQ(p.driver.shownRows().value_or("").substr(0, 15), "Pack 1\nPack 10\n");
    EXPECT_TRUE(saysFiltering());
    // Done: what a pass at once finds, and nothing said.
    ASSERT_TRUE(finish());
    EXPECT_EQ(open.filteredRows, all1);
    EXPECT_FALSE(saysFiltering());
    const std::uint64_t passes = open.filterPasses;
    p.ui("frame 5");
    EXPECT_EQ(open.filterPasses, passes) << "a frame that changes nothing starts no pass";

    // Narrowed: only the rows "pack 1" kept are looked at.
    p.ui("type Filter pack 12");
    EXPECT_EQ(open.pass.listed, all1);
    EXPECT_EQ(open.pass.rest, trainingMaps.size()) << "the list's own rows are not looked at again";
    ASSERT_TRUE(finish());
    EXPECT_EQ(open.filteredRows, atOnce("pack 12"));

    // Widened: from every row again.
    p.ui("type Filter pack 2,pack 1");
    EXPECT_TRUE(open.pass.listed.empty());
    ASSERT_TRUE(finish());
    EXPECT_EQ(open.filteredRows, atOnce("pack 2,pack 1"));

    // Narrowed while under way, and again while that pass is still among
    // the rows the first kept: what the pass at once finds.
    p.ui("type Filter Pack");
    p.ui("frame 30");
    ASSERT_FALSE(open.pass.done(trainingMaps.size()));
    p.ui("type Filter Pack 1");
    ASSERT_LT(open.pass.nextListed, open.pass.listed.size());
    p.ui("type Filter Pack 15");  // rows 1500 to 1599 not yet looked at: among those "Pack" kept
    ASSERT_TRUE(finish());
    EXPECT_EQ(open.filteredRows, atOnce("Pack 15"));
    // An exclusion narrows nothing the rule can tell: from every row again.
    p.ui("type Filter Pack 29,-Pack 299");
    EXPECT_TRUE(open.pass.listed.empty());
    ASSERT_TRUE(finish());
    EXPECT_EQ(open.filteredRows, atOnce("Pack 29,-Pack 299"));

    // The list changed while a pass is under way: it starts again on the
    // list as it is now.
    p.ui("type Filter pack 1");
    ASSERT_FALSE(open.pass.done(trainingMaps.size()));
    MapList rows = trainingMaps;
    rows.erase(rows.begin());
    replaceTrainingMaps(std::move(rows));
    ASSERT_TRUE(finish());
    std::vector<std::int32_t> shifted;
    for (const std::int32_t row : all1)
        if (row > 0)
            shifted.push_back(row - 1);
    EXPECT_EQ(open.filteredRows, shifted);
    // A row picked while it filters is the row at its place in the whole list.
    p.ui("type Filter pack 2999");
    ASSERT_TRUE(finish());
    p.ui("pick \"Training Packs\" \"Pack 2999\"");
    EXPECT_EQ(p.h.kestrune->trainingIndex, 2998);
}

// A list that changes while it is open is filtered again, even when it keeps
// its length and its storage (a rescan that finds as many maps as before).
TEST(SettingsPage, AFilteredListChangedWhileOpenIsFilteredAgain)
{
    Page p;
    const fs::path mods = fs::absolute(p.dir.path()) / "mods";
    writeFile(mods / "alpha.upk", "");
    writeFile(mods / "beta.upk", "");
    writeFile(kSettingsFileName, "0\n0 0 1\n0 0 0\n");
    p.load();
    p.h.console("kestrune_mods_folder " + mods.string());
    ASSERT_EQ(workshopMaps.size(), 2u);
    p.ui("open \"Workshop Maps\"");
    p.ui("type Filter al");
    EXPECT_EQ(p.driver.shownRows(), "alpha");
    const MapChoice* storage = workshopMaps.data();

    fs::remove(mods / "beta.upk");
    writeFile(mods / "also.upk", "");
    p.h.console("kestrune_mods_folder " + (mods / ".").string());  // another text, the same folder: a rescan
    ASSERT_EQ(workshopMaps.size(), 2u);
    EXPECT_EQ(workshopMaps.data(), storage) << "the row would not show that only the count of changes tells";
    p.ui("frame");
    const std::optional<std::string> shown = p.driver.shownRows();
    EXPECT_TRUE(shown == "alpha\nalso" || shown == "also\nalpha") << shown.value_or("(no list)");
    // The status line, as many maps as before, names the folder as now typed.
    EXPECT_TRUE(pageShows(p, "2 workshop maps in " + (mods / ".").string())) << p.driver.shownPage();
}

// Each function that changes the training list counts its change, so the
// open list's filtered rows follow whatever the change: the rows shown are
// those of the list as it is now. Stale rows would show the old positions:
// "Pack Alpha" and "Pack Gamma" at 0 and 2.
// Stores for the list's edits: one that takes every list, one that takes none.
bool stored(const MapList&) { return true; }
bool notStored(const MapList&) { return false; }

TEST(SettingsPage, TheOpenListFollowsEachChangeOfItsList)
{
    struct Row {
        const char* what;
        std::function<void()> change;
        std::string shows;  // the rows that pass the filter "Pack", top to bottom
    };
    const Row rows[] = {
        // read again into storage the allocator may hand back as it was
        {"read from its file again",
         [] {
             writeFile(kTrainingFileName, "A,Other Alpha\nB,Pack Beta\nC,Other Gamma\n");
             loadTrainingMaps();
         },
         "Pack Beta"},
        {"replaced by what its file holds now",
         [] { replaceTrainingMaps({{"A", "Other Alpha"}, {"B", "Pack Beta"}, {"C", "Other Gamma"}}); },
         "Pack Beta"},
        {"a pack added", [] { addTrainingPack({"D", "Pack Delta"}, stored); }, "Pack Alpha\nPack Gamma\nPack Delta"},
        {"a pack removed", [] { removeTrainingPack(0, stored); }, "Pack Gamma"},
        // as long as before, in the same storage: only the count of changes tells
        {"one removed and one added",
         [] {
             removeTrainingPack(0, stored);
             addTrainingPack({"D", "Other Delta"}, stored);
         },
         "Pack Gamma"},
        {"two packs swapped", [] { swapTrainingPacks(0, 2, stored); }, "Pack Gamma\nPack Alpha"},
        {"a pack renamed", [] { renameTrainingPack(1, "Pack Beta", stored); }, "Pack Alpha\nPack Beta\nPack Gamma"},
        // the file did not take them: the list, and what shows, as they were
        {"edits not stored",
         [] {
             addTrainingPack({"D", "Pack Delta"}, notStored);
             removeTrainingPack(0, notStored);
             swapTrainingPacks(0, 1, notStored);
             renameTrainingPack(1, "Pack Beta", notStored);
         },
         "Pack Alpha\nPack Gamma"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Page p;
        writeFile(kTrainingFileName, "A,Pack Alpha\nB,Other Beta\nC,Pack Gamma\n");
        writeFile(kSettingsFileName, "0\n0 1 0\n0 0 0\n");
        p.load();
        p.ui("open \"Training Packs\"");
        p.ui("type Filter Pack");
        ASSERT_EQ(p.driver.shownRows(), "Pack Alpha\nPack Gamma");
        row.change();
        p.ui("frame");
        EXPECT_EQ(p.driver.shownRows(), row.shows);
    }
}

TEST(SettingsPage, LabelsAreDrawnUpTo256BytesCutAtACharacter)
{
    const std::string e = "\xc3\xa9";  // e acute, two bytes
    struct Row {
        const char* what;
        std::string label;
        std::size_t shown;
    };
    const Row rows[] = {
        {"short", "Air dribbles", 12},
        {"256 bytes", std::string(256, 'a'), 256},
        {"257 bytes", std::string(257, 'a'), 256},
        // byte 256 would be the middle of a character: it goes whole
        {"a character across the cut", std::string(255, 'a') + e + "b", 255},
        {"a character ending at the cut", std::string(254, 'a') + e + "b", 256},
        {"four-byte character across the cut", std::string(254, 'a') + "\xf0\x9f\x98\x80", 254},
        // not UTF-8: a run of stray continuation bytes is cut where it stands
        {"stray continuation bytes", std::string(250, 'a') + std::string(10, '\x80'), 256},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(shownLabelBytes(row.label), row.shown);
    }
}

// A name of megabytes (Dear ImGui would overflow its vertex count on
// hundreds of them) is drawn shortened, in the preview and the row, and
// picked by what the row shows; what is stored stays whole.
TEST(SettingsPage, AVeryLongLabelIsDrawnShortened)
{
    Page p;
    std::string name = "a";
    for (int i = 0; i < 2000000; ++i)
        name += "\xc3\xa9";
    writeFile(kTrainingFileName, "SHORT,Short\nLONG," + name + "\n");
    writeFile(kSettingsFileName, "0\n0 1 0\n0 1 0\n");
    p.load();
    ASSERT_EQ(trainingMaps.size(), 2u);
    // byte 256 falls inside a character: 255 bytes, then "..."
    std::string shown = "a";
    for (int i = 0; i < 127; ++i)
        shown += "\xc3\xa9";
    shown += "...";
    const std::optional<std::string> preview = p.driver.shownIn("Training Packs");
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->substr(0, 7), "a\xc3\xa9\xc3\xa9\xc3\xa9");  // as much as the box shows
    p.ui("open \"Training Packs\"");
    EXPECT_EQ(p.driver.shownRows(), "Short\n" + shown);
    p.ui("pick \"Training Packs\" Short");
    EXPECT_EQ(p.h.kestrune->trainingIndex, 0);
    p.ui("pick \"Training Packs\" \"" + shown + "\"");
    EXPECT_EQ(p.h.kestrune->trainingIndex, 1);
    EXPECT_EQ(trainingMaps[1].label, name);
    EXPECT_EQ(matchEnd(p), std::vector<std::string>{"load_training LONG"});
}

// A row of a label another row has too shows what tells it apart after the
// label, and both together stay within the page's cut: the label gives way,
// and a tail longer than a short end is cut from the left, where it says
// least. The preview of the chosen row reads the same.
TEST(SettingsPage, RowsToldApartStayWithinTheCut)
{
    // Two-byte characters, so that a whole row fits the screen.
    const auto es = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "\xc3\xa9";
        return text;
    };
    const std::string longName = es(150);
    const std::string longCode = std::string(80, 'C') + "END";
    struct Row {
        const char* what;
        std::string file;   // training_maps.txt, the first pack chosen
        std::string shows;  // the open list's rows
    };
    const Row rows[] = {
        {"a long name: cut to leave room for the code",
         "C1," + longName + "\nC2," + longName + "\n",
         es(125) + "...  (C1)\n" + es(125) + "...  (C2)"},
        {"a long code: its last 64 bytes",
         "C1,Name\n" + longCode + ",Name\n",
         "Name  (C1)\nName  (..." + longCode.substr(longCode.size() - 64) + ")"},
        {"names of their own: as before",
         "C1," + longName + "\nC2,Other\n",
         es(128) + "...\nOther"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Page p;
        writeFile(kSettingsFileName, "0\n0 1 0\n0 0 0\n");
        writeFile(kTrainingFileName, row.file);
        p.load();
        const std::string first = row.shows.substr(0, row.shows.find('\n'));
        const std::string second = row.shows.substr(row.shows.find('\n') + 1);
        EXPECT_EQ(p.driver.shownIn("Training Packs").value_or("").substr(0, 12), first.substr(0, 12));
        p.ui("open \"Training Packs\"");
        p.ui("frame 2");  // the list fits itself to its widest row a frame late with some releases
        EXPECT_EQ(p.driver.shownRows(), row.shows);
        p.ui("pick \"Training Packs\" \"" + second + "\"");
        EXPECT_EQ(p.h.kestrune->trainingIndex, 1);
    }
}

// What tells rows apart is made when their list changes, not in every frame
// the list is drawn: sorting 100,000 rows each frame would stall the game.
// After a click of the list's buttons it follows the one edit, and is made
// whole again only when the file brought other rows.
TEST(SettingsPage, RowsAreToldApartOncePerChangeOfTheirList)
{
    Page p;
    writeFile(kSettingsFileName, "0\n0 1 0\n0 0 0\n");
    writeFile(kTrainingFileName, "A1,Dribbles\nB2,Dribbles\n");
    p.load();
    const RowTails& tails = p.h.kestrune->settingsPage.trainingTails;
    p.ui("open \"Training Packs\"");
    const std::uint64_t made = tails.made;
    const std::uint64_t followed = tails.followed;
    p.ui("frame 5");
    EXPECT_EQ(tails.made, made);
    EXPECT_EQ(p.driver.shownRows(), "Dribbles  (A1)\nDribbles  (B2)");
    p.ui("close");
    p.ui("type \"Training Map Code\" C3");
    p.ui("type \"Training Map Name\" Dribbles");
    p.ui("click \"Add Training Map\"");
    p.ui("open \"Training Packs\"");
    EXPECT_EQ(tails.made, made);
    EXPECT_EQ(tails.followed, followed + 1);
    EXPECT_EQ(p.driver.shownRows(), "Dribbles  (A1)\nDribbles  (B2)\nDribbles  (C3)");
    p.ui("close");
    p.ui("pick \"Training Packs\" \"Dribbles  (C3)\"");
    p.ui("type \"Training Map Name\" Aerials");
    p.ui("click \"Rename Training Map\"");
    p.ui("open \"Training Packs\"");
    EXPECT_EQ(tails.made, made);
    EXPECT_EQ(tails.followed, followed + 2);
    EXPECT_EQ(p.driver.shownRows(), "Dribbles  (A1)\nDribbles  (B2)\nAerials");
    // Removed by hand: the one left of that name is its own again.
    writeFile(kTrainingFileName, "A1,Dribbles\nC3,Aerials\n");
    p.ui("close");
    p.ui("pick \"Training Packs\" Aerials");
    p.ui("click \"Remove Training Map\"");
    p.ui("open \"Training Packs\"");
    EXPECT_EQ(tails.made, made + 1);
    EXPECT_EQ(p.driver.shownRows(), "Dribbles");
}

// A move or a rename leaves the list as long as it was: each row still
// shows what tells it apart, not what stood at its place before.
TEST(SettingsPage, RowsAreToldApartAfterAMoveOrARename)
{
    Page p;
    writeFile(kSettingsFileName, "0\n0 1 0\n0 1 0\n");
    writeFile(kTrainingFileName, "A1,Dribbles\nB2,Dribbles\nC3,Aerials\n");
    p.load();
    struct Step {
        const char* line;  // `ui` lines, then the open list's rows
        const char* rows;
    };
    const Step steps[] = {
        {"frame", "Dribbles  (A1)\nDribbles  (B2)\nAerials"},
        {"click \"Move Up\"", "Dribbles  (B2)\nDribbles  (A1)\nAerials"},
        {"click \"Move Down\"", "Dribbles  (A1)\nDribbles  (B2)\nAerials"},
        // the last of its name: its own again, and the other one too
        {"type \"Training Map Name\" Ceiling", "Dribbles  (A1)\nDribbles  (B2)\nAerials"},
        {"click \"Rename Training Map\"", "Dribbles\nCeiling\nAerials"},
        // and the name of another row taken
        {"type \"Training Map Name\" Aerials", "Dribbles\nCeiling\nAerials"},
        {"click \"Rename Training Map\"", "Dribbles\nAerials  (B2)\nAerials  (C3)"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        p.ui(step.line);
        p.ui("open \"Training Packs\"");
        EXPECT_EQ(p.driver.shownRows(), step.rows);
        p.ui("close");
    }
}

// Hovering a row says what it is, whether or not its label is its own: a
// pack's code, a map's path below the mods folder.
TEST(SettingsPage, HoveringARowShowsItsCodeOrPath)
{
    Page p;
    writeFile(kSettingsFileName, "0\n0 1 1\n0 0 0\n");
    writeFile(kTrainingFileName, "A1,Dribbles\nB2,Aerials\nC3,Dribbles\n");
    const fs::path mods = fs::absolute(p.dir.path()) / "mods";
    writeFile(mods / "x" / "Maps" / "Course.upk", "");
    writeFile(mods / "Solo.upk", "");
    p.load();
    p.h.console("kestrune_mods_folder " + mods.string());
    struct Row {
        const char* line;
        const char* tooltip;
    };
    const Row rows[] = {
        {"hover \"Training Packs\" \"Dribbles  (C3)\"", "C3"},
        {"hover \"Training Packs\" Aerials", "B2"},
        {"hover \"Workshop Maps\" Course", "x/Maps/Course.upk"},
        {"hover \"Workshop Maps\" Solo", "Solo.upk"},
        {"click Freeplay", nullptr},
        {"hover Maps #0", nullptr},  // the arenas' names are their own
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        p.h.take();
        p.ui(row.line);
        const std::vector<std::string> want =
            row.tooltip ? std::vector<std::string>{std::string("host: tooltip: ") + row.tooltip}
                        : std::vector<std::string>{};
        EXPECT_EQ(p.h.take(), want);
        p.ui("close");
    }
}

//-----------------------------------------------------------------------------
// Add form
//-----------------------------------------------------------------------------

TEST(SettingsPage, FieldsHoldTheirByteLimits)
{
    struct Row {
        const char* what;
        const char* field;
        std::string typed, kept;
    };
    const std::string digits = "0123456789012345678901234567890123456789012345678901234567890123456789";
    const Row rows[] = {
        {"code, 40 bytes", "Training Map Code", digits.substr(0, 40), digits.substr(0, 31)},
        {"code, 31 bytes", "Training Map Code", digits.substr(0, 31), digits.substr(0, 31)},
        {"name, 70 bytes", "Training Map Name", digits, digits.substr(0, 63)},
        // a two-byte character that does not fit whole is left out
        {"name, 62 bytes and an e acute", "Training Map Name", digits.substr(0, 62) + "\xc3\xa9",
         digits.substr(0, 62)},
        {"name, 61 bytes and an e acute", "Training Map Name", digits.substr(0, 61) + "\xc3\xa9",
         digits.substr(0, 61) + "\xc3\xa9"},
        {"name with a comma and spaces", "Training Map Name", " Air, dribbles ", " Air, dribbles "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Page p;
        p.load();
        p.ui(std::string("type \"") + row.field + "\" " + row.typed);
        const char* buffer = std::string(row.field) == "Training Map Code" ? newTrainingCode : newTrainingName;
        EXPECT_EQ(std::string(buffer), row.kept);
    }
}

TEST(SettingsPage, AddNeedsCodeAndName)
{
    Page p;
    p.load();
    p.ui("type \"Training Map Code\" A1B2");
    p.ui("click \"Add Training Map\"");
    EXPECT_TRUE(trainingMaps.empty());
    EXPECT_FALSE(fs::exists(kTrainingFileName));
    EXPECT_TRUE(p.settingsWritten());
    EXPECT_EQ(p.driver.shownIn("Training Map Code"), "A1B2");  // still there to finish

    p.ui("type \"Training Map Name\" Air dribbles, level 2");
    p.ui("click \"Add Training Map\"");
    ASSERT_EQ(trainingMaps.size(), 1u);
    EXPECT_EQ(trainingMaps[0].loadArg, "A1B2");
    EXPECT_EQ(trainingMaps[0].label, "Air dribbles, level 2");
    EXPECT_EQ(Page::readText(kTrainingFileName), formatTrainingMaps(trainingMaps));
    EXPECT_EQ(p.driver.shownIn("Training Map Code"), "");
    EXPECT_EQ(p.driver.shownIn("Training Map Name"), "");
    EXPECT_EQ(p.h.kestrune->trainingIndex, 0);  // an add selects nothing
}

TEST(SettingsPage, AddRefusesACodeThatCannotLoadOrBeStored)
{
    // What the page says under the button, or null when the pack is taken.
    struct Row {
        const char* what;
        std::string code, name;
        const char* says;
    };
    const char* const kComma = "A code cannot contain a comma.";
    const char* const kSpace = "A code cannot contain a space.";
    const char* const kQuote = "A code cannot contain ; or \".";
    const char* const kControl = "A code cannot contain control characters.";
    const Row rows[] = {
        {"empty code", "", "Saves", "Type the training map's code first."},
        {"empty name", "A1B2", "", "Type a name for the training map."},
        {"both empty", "", "", "Type the training map's code first."},
        // read back, the line would split at the code's comma
        {"comma", "AB,CD", "Saves", kComma},
        {"space", "AB CD", "Saves", kSpace},
        {"trailing space", "ABCD ", "Saves", kSpace},
        {"semicolon", "AB;queue", "Saves", kQuote},
        {"double quote", "AB\"CD", "Saves", kQuote},
        {"tab", "AB\tCD", "Saves", kControl},
        {"line feed", "AB\nCD", "Saves", kControl},
        {"nul byte", std::string("AB\0CD", 5), "Saves", kControl},
        {"delete", "AB\x7f", "Saves", kControl},
        // the code is checked before the name
        {"comma, empty name", "AB,CD", "", kComma},
        // a name may hold anything the field takes: the line splits at the first comma
        {"name with commas and quotes", "A1B2-C3D4", "Air, \"dribbles\"; level 2", nullptr},
        {"UTF-8 code", "C\xc3\xa9-12", "x", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const char* says = trainingAddRefusal(row.code, row.name);
        EXPECT_STREQ(says, row.says);
    }
}

TEST(SettingsPage, ARefusedAddKeepsTheFieldsAndSaysWhy)
{
    // Typed through the fields, as a user can (the fields take no control bytes).
    struct Row {
        const char* what;
        const char* code;
        const char* name;
        const char* says;
    };
    const Row rows[] = {
        {"comma", "AB,CD", "Saves", "A code cannot contain a comma."},
        {"space", "AB CD", "Saves", "A code cannot contain a space."},
        {"semicolon", "AB;queue", "Saves", "A code cannot contain ; or \"."},
        {"name empty", "A1B2", "", "Type a name for the training map."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Page p;
        writeFile(kTrainingFileName, "X1,One\n");
        p.load();
        p.ui(std::string("type \"Training Map Code\" ") + row.code);
        p.ui(std::string("type \"Training Map Name\" ") + row.name);
        p.ui("click \"Add Training Map\"");
        EXPECT_EQ(trainingMaps.size(), 1u);
        EXPECT_EQ(testing_support::readFile(kTrainingFileName), "X1,One\n") << "file untouched";
        EXPECT_TRUE(p.settingsWritten());
        EXPECT_EQ(p.driver.shownIn("Training Map Code"), row.code);
        EXPECT_EQ(p.driver.shownIn("Training Map Name"), row.name);
        EXPECT_NE(p.driver.shownPage().find(row.says), std::string::npos);
        // The line stands while the name is changed, and goes with a change of the code.
        p.ui("type \"Training Map Name\" Other");
        EXPECT_NE(p.driver.shownPage().find(row.says), std::string::npos);
        p.ui("type \"Training Map Code\" Z9Y8");
        EXPECT_EQ(p.driver.shownPage().find(row.says), std::string::npos);
        EXPECT_EQ(trainingMaps.size(), 1u) << "typing adds nothing";
    }
}

TEST(SettingsPage, ASuccessfulAddClearsTheRefusal)
{
    const std::string says = "Type a name for the training map.";
    Page p;
    p.load();
    p.ui("type \"Training Map Code\" A1B2");
    p.ui("click \"Add Training Map\"");
    EXPECT_NE(p.driver.shownPage().find(says), std::string::npos);
    // The name typed: the code did not change, so the line stays until the add.
    p.ui("type \"Training Map Name\" Saves");
    EXPECT_NE(p.driver.shownPage().find(says), std::string::npos);
    p.ui("click \"Add Training Map\"");
    ASSERT_EQ(trainingMaps.size(), 1u);
    EXPECT_EQ(p.driver.shownPage().find(says), std::string::npos);
}

//-----------------------------------------------------------------------------
// The settings file's record: index and identity in one write
//-----------------------------------------------------------------------------

// The settings file cannot be written for a while: on Windows it has the
// read-only attribute; elsewhere, where a test run as root could write any
// file, every rename of a finished temporary is refused as on a read-only
// file system. Each save then fails, and the file stays as it was.
class SettingsUnwritable {
public:
    SettingsUnwritable()
    {
#ifdef _WIN32
        fs::permissions(kSettingsFileName, fs::perms::owner_read);
#else
        renameTemporary = [](const char*, const char*) {
            errno = EROFS;
            return -1;
        };
#endif
    }
    ~SettingsUnwritable() { restore(); }
    void restore()
    {
#ifdef _WIN32
        std::error_code ec;
        fs::permissions(kSettingsFileName, fs::perms::owner_all, ec);
#else
        renameTemporary = ::rename;
#endif
    }
};

std::size_t countOf(const std::vector<std::string>& lines, std::string_view prefix)
{
    std::size_t count = 0;
    for (const std::string& line : lines)
        count += line.rfind(prefix, 0) == 0;
    return count;
}

// A pick the file cannot take holds while the plugin runs; the page says why
// until a save succeeds, and the log says it once for the whole run of
// failing saves, each frame of an open list among them.
TEST(SettingsPage, AFailedSaveSaysWhyUntilOneSucceeds)
{
    Page p;
    writeFile(kTrainingFileName, "A1,Pack A\nB2,Pack B\nC3,Pack C\n");
    const std::string before = onDisk("0\n0 1 0\n0 0 0\ntraining 0 A1\ntraining_name 0 Pack A\n");
    writeFile(kSettingsFileName, before);
    p.load();
    SettingsUnwritable unwritable;

    p.ui("pick \"Training Packs\" \"Pack B\"");
    EXPECT_EQ(p.h.kestrune->trainingIndex, 1);
    EXPECT_EQ(readFile(kSettingsFileName), before);
    const std::string failure = p.h.kestrune->settingsOnDisk.failure;
#ifndef _WIN32
    EXPECT_EQ(failure, std::strerror(EROFS));
#endif
    ASSERT_FALSE(failure.empty());
    EXPECT_TRUE(pageShows(p, "Settings could not be saved: " + failure));
    p.ui("pick \"Training Packs\" \"Pack C\"");
    p.ui("open \"Training Packs\"");
    p.ui("frame 3");
    p.ui("close");
    p.ui("click Training");
    const std::vector<std::string> lines = p.h.take();
    EXPECT_EQ(countOf(lines, "log: Settings could not be saved: " + failure), 1u);
    EXPECT_EQ(countOf(lines, "log:"), 1u);
    EXPECT_EQ(readFile(kSettingsFileName), before);
    EXPECT_TRUE(pageShows(p, "Settings could not be saved: " + failure));

    unwritable.restore();
    p.ui("click Training");
    EXPECT_TRUE(p.h.kestrune->settingsOnDisk.failure.empty());
    EXPECT_FALSE(pageShows(p, "Settings could not be saved"));
    EXPECT_EQ(p.h.take(), std::vector<std::string>{});
    EXPECT_EQ(Page::readText(kSettingsFileName), "0\n0 1 0\n0 2 0\ntraining 2 C3\ntraining_name 2 Pack C\n");
}

// A settings write that fails after the choice moved leaves index and
// identity old together, so that the next load takes the pack the file
// names, wherever a hand edit moved it, never one the player did not choose.
TEST(SettingsPage, AFailedSaveLeavesTheOldChoiceWhole)
{
    ScratchDir dir;
    writeFile(kTrainingFileName, "A1,Pack A\nB2,Pack B\nC3,Pack C\n");
    const std::string before = onDisk("0\n0 1 0\n0 0 0\ntraining 0 A1\ntraining_name 0 Pack A\n");
    writeFile(kSettingsFileName, before);
    {
        PluginHarness h;
        UiDriver driver{[&h] { return static_cast<BakkesMod::Plugin::PluginSettingsWindow*>(h.kestrune); },
                        [&h](const std::string& text) { h.host.say(text); }};
        h.load();
        SettingsUnwritable unwritable;
        std::string error;
        EXPECT_TRUE(driver.run("pick \"Training Packs\" \"Pack B\"", &error)) << error;
        EXPECT_EQ(h.kestrune->trainingIndex, 1);
        EXPECT_EQ(readFile(kSettingsFileName), before);
    }
    // A pack line added by hand at the top: the file's index 0 is now "New".
    writeFile(kTrainingFileName, "N1,New\nA1,Pack A\nB2,Pack B\nC3,Pack C\n");
    PluginHarness again;
    again.load();
    EXPECT_EQ(again.kestrune->trainingIndex, 1);
    EXPECT_EQ(again.kestrune->trainingChoice, "A1");
    EXPECT_FALSE(again.kestrune->trainingMissing);
    EXPECT_EQ(Page::readText(kSettingsFileName), "0\n0 1 0\n0 1 0\ntraining 1 A1\ntraining_name 1 Pack A\n");
}

// A settings file that was there at load but could not be read is never
// replaced while the plugin runs, even when a regular file is put in its
// place later: what is there then was never read.
TEST(SettingsPage, AFileUnreadableAtLoadIsNeverReplaced)
{
    Page p;
    writeFile(kTrainingFileName, "A1,Pack A\nB2,Pack B\n");
    fs::create_directory(kSettingsFileName);
    p.load();
    fs::remove(kSettingsFileName);
    const std::string theirs = "1\n1 0 0\n7 7 7\n";
    writeFile(kSettingsFileName, theirs);

    p.ui("click Training");
    p.ui("pick \"Training Packs\" \"Pack B\"");
    EXPECT_EQ(p.h.kestrune->trainingIndex, 1);
    EXPECT_EQ(readFile(kSettingsFileName), theirs);
    EXPECT_TRUE(pageShows(p, std::string("Settings could not be saved: ") + kUnreadableAtLoad));
}

//-----------------------------------------------------------------------------
// Remove
//-----------------------------------------------------------------------------

TEST(SettingsPage, RemoveTakesTheSelectedPack)
{
    struct Row {
        const char* what;
        const char* packs;
        const char* settings;
        const char* packsAfter;  // the file's text
        std::int32_t indexAfter;
        const char* chosenAfter;  // the code the settings file names after, "" for none
        const char* nameAfter;    // and the name beside it
        bool saves;
    };
    const Row rows[] = {
        // the pack that took its place is selected, and named in the file
        {"middle", "A,1\nB,2\nC,3\n", "0\n0 1 0\n0 1 0\n", "A,1\nC,3\n", 1, "C", "3", true},
        {"first", "A,1\nB,2\nC,3\n", "0\n0 1 0\n0 0 0\n", "B,2\nC,3\n", 0, "B", "2", true},
        // the last: the new last one is selected
        {"last", "A,1\nB,2\nC,3\n", "0\n0 1 0\n0 2 0\n", "A,1\nB,2\n", 1, "B", "2", true},
        // the only one: an empty list (and file), index 0
        {"only", "A,1\n", "0\n0 1 0\n0 0 0\n", "", 0, "", "", true},
        // an index outside the list selects nothing: nothing at all happens
        {"past the end", "A,1\nB,2\n", "0\n0 1 0\n0 2 0\n", "A,1\nB,2\n", 2, "", "", false},
        {"negative", "A,1\nB,2\n", "0\n0 1 0\n0 -1 0\n", "A,1\nB,2\n", -1, "", "", false},
        // lines the reader skipped go, as with an add
        {"skipped lines", "A,1\n\nno comma\nB,2\n", "0\n0 1 0\n0 0 0\n", "B,2\n", 0, "B", "2", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Page p;
        writeFile(kTrainingFileName, row.packs);
        writeFile(kSettingsFileName, row.settings);
        p.load();
        p.forgetSettingsFile();
        p.ui("click \"Remove Training Map\"");
        EXPECT_EQ(Page::readText(kTrainingFileName), row.packsAfter);
        EXPECT_EQ(p.h.kestrune->trainingIndex, row.indexAfter);
        EXPECT_EQ(p.settingsWritten(), row.saves);
        if (row.saves) {
            StoredSettings after{false, false, true, false, 0, row.indexAfter, 0};
            if (*row.chosenAfter)
                after.training = {true, row.indexAfter, row.chosenAfter, row.nameAfter};
            EXPECT_EQ(Page::readText(kSettingsFileName), formatSettings(after));
        }
        EXPECT_EQ(p.driver.shownIn("Remove Training Map").has_value(), !trainingMaps.empty());
    }
}

TEST(SettingsPage, RemovedPackIsNotLoadedAndTheButtonSaysWhatItDoes)
{
    Page p;
    writeFile(kTrainingFileName, "A1,One\nB2,Two\n");
    writeFile(kSettingsFileName, "0\n0 1 0\n0 0 0\n");
    p.load();
    p.ui("hover \"Remove Training Map\"");
    EXPECT_EQ(p.h.take(), std::vector<std::string>{"host: tooltip: Removes the selected training map from the list."});
    p.ui("click \"Remove Training Map\"");
    EXPECT_EQ(p.driver.shownIn("Training Packs"), "Two");
    EXPECT_EQ(matchEnd(p), std::vector<std::string>{"load_training B2"});
}

//-----------------------------------------------------------------------------
// Move and rename
//-----------------------------------------------------------------------------

// The index the settings file holds now (whatever else it may hold after
// its three lines).
std::int32_t storedTrainingIndex()
{
    StoredSettings values;
    values.trainingIndex = -99;
    readSettingsFile(kSettingsFileName, values);
    return values.trainingIndex;
}

// The training files of these tests have no line end after their last line,
// which a rewrite always adds: a file left exactly as it was was not written.
TEST(SettingsPage, MoveUpAndDownCarryTheSelectedPack)
{
    struct Row {
        const char* what;
        const char* settings;
        const char* click;
        const char* packsAfter;  // the file's text, as the writer's text
        std::int32_t indexAfter;
        const char* loads;  // at the next match end; null: nothing
    };
    const char* const kPacks = "A1,One\nB2,Two\nC3,Three";
    const Row rows[] = {
        {"middle up", "0\n0 1 0\n0 1 0\n", "Move Up", "B2,Two\nA1,One\nC3,Three\n", 0, "B2"},
        {"middle down", "0\n0 1 0\n0 1 0\n", "Move Down", "A1,One\nC3,Three\nB2,Two\n", 2, "B2"},
        {"first down", "0\n0 1 0\n0 0 0\n", "Move Down", "B2,Two\nA1,One\nC3,Three\n", 1, "A1"},
        {"last up", "0\n0 1 0\n0 2 0\n", "Move Up", "A1,One\nC3,Three\nB2,Two\n", 1, "C3"},
        // at either end, or with nothing selected: nothing at all happens
        {"first up", "0\n0 1 0\n0 0 0\n", "Move Up", nullptr, 0, "A1"},
        {"last down", "0\n0 1 0\n0 2 0\n", "Move Down", nullptr, 2, "C3"},
        {"index past the end", "0\n0 1 0\n0 3 0\n", "Move Up", nullptr, 3, nullptr},
        {"negative index", "0\n0 1 0\n0 -1 0\n", "Move Down", nullptr, -1, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Page p;
        writeFile(kTrainingFileName, kPacks);
        writeFile(kSettingsFileName, row.settings);
        p.load();
        p.forgetSettingsFile();
        p.ui(std::string("click \"") + row.click + "\"");
        EXPECT_EQ(readFile(kTrainingFileName), row.packsAfter ? onDisk(row.packsAfter) : kPacks);
        EXPECT_EQ(p.h.kestrune->trainingIndex, row.indexAfter);
        EXPECT_EQ(p.settingsWritten(), row.packsAfter != nullptr);
        if (row.packsAfter) {
            EXPECT_EQ(storedTrainingIndex(), row.indexAfter) << "saved in the same frame";
        }
        EXPECT_EQ(trainingMaps, parseTrainingMaps(readFile(kTrainingFileName))) << "the list is the file's order";
        EXPECT_EQ(matchEnd(p), row.loads ? std::vector<std::string>{std::string("load_training ") + row.loads}
                                         : std::vector<std::string>{});
    }
}

// At either end a move has nowhere to go: nothing is written, and the page
// says nothing of a save, before or after the file was read again.
TEST(SettingsPage, AMoveAtEitherEndSaysNothing)
{
    struct Row {
        const char* what;
        std::int32_t index;
        const char* click;
        const char* edited;  // written by hand before the click; null: as loaded
    };
    const char* const kPacks = "A1,One\nB2,Two\nC3,Three";
    const Row rows[] = {
        {"first up", 0, "Move Up", nullptr},
        {"last down", 2, "Move Down", nullptr},
        // the file read again finds it at its end only now
        {"last down once a line went", 1, "Move Down", "A1,One\nB2,Two"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Page p;
        writeFile(kTrainingFileName, kPacks);
        writeFile(kSettingsFileName, "0\n0 1 0\n0 " + std::to_string(row.index) + " 0\n");
        p.load();
        if (row.edited)
            writeFile(kTrainingFileName, row.edited);
        p.ui("frame");
        const std::string before = p.driver.shownPage();
        p.ui(std::string("click \"") + row.click + "\"");
        EXPECT_EQ(p.driver.shownPage(), before);
        EXPECT_FALSE(pageShows(p, "could not")) << p.driver.shownPage();
        EXPECT_EQ(readFile(kTrainingFileName), row.edited ? row.edited : kPacks);
    }
}

TEST(SettingsPage, AMissingChosenPackIsNeitherMovedNorRenamed)
{
    // The chosen pack "Z9" is in no row, so no row is selected, whatever the
    // index. The buttons say so, hovered and clicked: none is silent.
    for (const char* click : {"Move Up", "Move Down", "Rename Training Map", "Remove Training Map"}) {
        SCOPED_TRACE(click);
        Page p;
        writeFile(kTrainingFileName, "A1,One\nB2,Two\nC3,Three");
        writeFile(kSettingsFileName, "0\n0 1 0\n0 1 0\ntraining 1 Z9\n");
        p.load();
        ASSERT_TRUE(p.h.kestrune->trainingMissing);
        p.forgetSettingsFile();
        p.ui(std::string("hover \"") + click + "\"");
        EXPECT_EQ(p.h.take(), std::vector<std::string>{std::string("host: tooltip: ") + kNoChosenPackTip});
        p.ui("type \"Training Map Name\" Other");
        p.ui(std::string("click \"") + click + "\"");
        EXPECT_EQ(readFile(kTrainingFileName), "A1,One\nB2,Two\nC3,Three");
        EXPECT_FALSE(p.settingsWritten());
        EXPECT_EQ(p.h.kestrune->trainingIndex, 1);
        EXPECT_EQ(p.driver.shownIn("Training Map Name"), "Other");
        EXPECT_TRUE(pageShows(p, "The chosen pack is not in the training list."));
    }
}

// A move past a neighbour equal to the pack changes no byte of the file: it
// is not written (a last line without its line end keeps it so), and the
// selection moves as the swap would have moved it.
TEST(SettingsPage, AMoveThatChangesNoByteWritesNothing)
{
    Page p;
    writeFile(kTrainingFileName, "A1,One\nA1,One\nC3,Three");
    writeFile(kSettingsFileName, "0\n0 1 0\n0 0 0\ntraining 0 A1\ntraining_name 0 One\n");
    p.load();
    p.ui("click \"Move Down\"");
    EXPECT_EQ(readFile(kTrainingFileName), "A1,One\nA1,One\nC3,Three");
    EXPECT_EQ(p.h.kestrune->trainingIndex, 1);
    EXPECT_EQ(storedTrainingIndex(), 1);
    p.ui("click \"Move Down\"");
    EXPECT_EQ(readFile(kTrainingFileName), onDisk("A1,One\nC3,Three\nA1,One\n"));
    EXPECT_EQ(p.h.kestrune->trainingIndex, 2);
}

// A settings file the load kept (maps/settings_file.h, SettingsReading) is
// said so under the map types, and stays byte for byte what it was through
// every save that asks for the values the load left (an open list saves
// every frame), until the player changes a choice.
TEST(SettingsPage, AKeptSettingsFileStaysUntilAChoiceChanges)
{
    const char* const kKept =
        "The settings file has values that could not be read; it is kept as it is until you change a choice.";
    Page p;
    writeFile(kTrainingFileName, "A1,One\nB2,Two\n");
    const std::string typo = "1\n0 1 O\n5 1 0\n";
    writeFile(kSettingsFileName, typo);
    p.load();
    EXPECT_TRUE(pageShows(p, kKept));
    p.ui("open \"Training Packs\"");
    p.ui("frame 3");
    p.ui("close");
    p.ui("click Training");
    p.ui("click \"Enable Kestrune\"");
    matchEnd(p);
    EXPECT_EQ(readFile(kSettingsFileName), typo);
    EXPECT_TRUE(pageShows(p, kKept));

    p.ui("pick \"Training Packs\" Two");
    EXPECT_EQ(Page::readText(kSettingsFileName), "1\n0 1 0\n0 1 0\ntraining 1 B2\ntraining_name 1 Two\n");
    EXPECT_FALSE(pageShows(p, kKept));
}

TEST(SettingsPage, RenameGivesTheSelectedPackTheTypedName)
{
    struct Row {
        const char* what;
        const char* name;        // typed into "Training Map Name"
        const char* packsAfter;  // null: the file is not written
        const char* says;        // under the buttons; null: nothing
        const char* nameAfter;   // in the field
    };
    const Row rows[] = {
        {"a new name", "Two, again", "A1,One\nB2,Two, again\nC3,Three\n", nullptr, ""},
        {"a name with spaces and quotes", " \"Two\"; x", "A1,One\nB2, \"Two\"; x\nC3,Three\n", nullptr, ""},
        {"empty", "", nullptr, "Type a name for the training map.", ""},
        // nothing would change
        {"the same name", "Two", nullptr, nullptr, "Two"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Page p;
        writeFile(kTrainingFileName, "A1,One\nB2,Two\nC3,Three");
        writeFile(kSettingsFileName, "0\n0 1 0\n0 1 0\n");
        p.load();
        p.forgetSettingsFile();
        p.ui("type \"Training Map Code\" K7");
        p.ui(std::string("type \"Training Map Name\" ") + row.name);
        p.ui("hover \"Rename Training Map\"");
        p.h.take();
        p.ui("click \"Rename Training Map\"");
        EXPECT_EQ(readFile(kTrainingFileName), row.packsAfter ? onDisk(row.packsAfter) : "A1,One\nB2,Two\nC3,Three");
        EXPECT_EQ(p.settingsWritten(), row.packsAfter != nullptr);
        EXPECT_EQ(p.driver.shownIn("Training Map Name"), row.nameAfter);
        EXPECT_EQ(p.driver.shownIn("Training Map Code"), "K7") << "the code field is the add's";
        EXPECT_EQ(p.driver.shownIn("Training Packs"), row.packsAfter ? row.name : "Two");
        if (row.says) {
            EXPECT_TRUE(pageShows(p, row.says));
            // It goes with the next pick.
            p.ui("pick \"Training Packs\" Two");
            EXPECT_FALSE(pageShows(p, row.says));
        }
        // The code, and the choice with it, are unchanged.
        EXPECT_EQ(p.h.kestrune->trainingIndex, 1);
        EXPECT_EQ(matchEnd(p), std::vector<std::string>{"load_training B2"});
    }
}

TEST(SettingsPage, ListButtonsActOnWhatTheFileHoldsNow)
{
    // The file as loaded, then as edited by hand before the click; "B2,Two"
    // (index 1) is selected unless the row says otherwise.
    struct Row {
        const char* what;
        const char* edited;
        const char* click;
        const char* packsAfter;  // null: the file is left as edited
        const char* says;        // under the buttons; null: nothing
        std::int32_t indexAfter;
        const char* loaded = "A1,One\nB2,Two\nC3,Three";
        const char* settings = "0\n0 1 0\n0 1 0\n";
    };
    const char* const kChanged = "The training list changed on disk; check the chosen pack and click again.";
    const Row rows[] = {
        // a line added above it: kept, and the pack found where it now stands
        {"line added, move", "Z0,Zero\nA1,One\nB2,Two\nC3,Three", "Move Down", "Z0,Zero\nA1,One\nC3,Three\nB2,Two\n", nullptr, 3},
        {"line added, rename", "Z0,Zero\nA1,One\nB2,Two\nC3,Three", "Rename Training Map", "Z0,Zero\nA1,One\nB2,Renamed\nC3,Three\n", nullptr, 2},
        {"line added, remove", "Z0,Zero\nA1,One\nB2,Two\nC3,Three", "Remove Training Map", "Z0,Zero\nA1,One\nC3,Three\n", nullptr, 2},
        // the pack taken out of the file by hand: nothing to act on, and the
        // page shows it missing
        {"removed, move", "A1,One\nC3,Three", "Move Up", nullptr, kChanged, 1},
        {"removed, rename", "A1,One\nC3,Three", "Rename Training Map", nullptr, kChanged, 1},
        {"removed, remove", "A1,One\nC3,Three", "Remove Training Map", nullptr, kChanged, 1},
        // renamed by hand: still the chosen pack, by its code, as at a match end
        {"renamed by hand", "A1,One\nB2,Deux\nC3,Three", "Move Up", "B2,Deux\nA1,One\nC3,Three\n", nullptr, 0},
        // another pack of its code, of another name: the name tells them apart
        {"another of its code put first", "B2,Other\nA1,One\nB2,Two\nC3,Three", "Move Down",
         "B2,Other\nA1,One\nC3,Three\nB2,Two\n", nullptr, 3},
        // Which of two rows it is, only a guess can say: nothing is done, and
        // the page shows what the guess took, for the player to check.
        {"two equal rows, a line added above", "Z9,Top\nA1,Same\nB2,Pack B\nA1,Same", "Move Down", nullptr, kChanged, 1,
         "A1,Same\nB2,Pack B\nA1,Same", "0\n0 1 0\n0 2 0\n"},
        {"two equal rows, a line added below", "A1,Same\nB2,Pack B\nA1,Same\nZ9,End", "Move Up", nullptr, kChanged, 2,
         "A1,Same\nB2,Pack B\nA1,Same", "0\n0 1 0\n0 2 0\n"},
        {"a copy of it added", "A1,One\nB2,Two\nC3,Three\nB2,Two", "Remove Training Map", nullptr, kChanged, 1},
        {"renamed by hand, beside another of its code", "A1,One\nB2,Deux\nC3,Three\nB2,Trois", "Move Up", nullptr,
         kChanged, 1},
        // rows above it taken out, another of its code put first: the pack
        // is found below the row the choice went to, the file now shorter
        // than where it stood
        {"far above its place", "D4,Other\nD4,Four", "Move Up", "D4,Four\nD4,Other\n", nullptr, 0,
         "A1,One\nB2,Two\nC3,Three\nD4,Four", "0\n0 1 0\n0 3 0\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Page p;
        writeFile(kTrainingFileName, row.loaded);
        writeFile(kSettingsFileName, row.settings);
        p.load();
        writeFile(kTrainingFileName, row.edited);
        p.ui("type \"Training Map Name\" Renamed");
        p.ui(std::string("click \"") + row.click + "\"");
        EXPECT_EQ(readFile(kTrainingFileName), row.packsAfter ? onDisk(row.packsAfter) : row.edited);
        EXPECT_EQ(trainingMaps, parseTrainingMaps(readFile(kTrainingFileName)));
        EXPECT_EQ(p.h.kestrune->trainingIndex, row.indexAfter);
        if (row.says) {
            EXPECT_TRUE(pageShows(p, row.says));
            // It stands until the next click of one of the list's buttons.
            p.ui("frame");
            EXPECT_TRUE(pageShows(p, row.says));
            p.ui("click \"Move Down\"");
            EXPECT_FALSE(pageShows(p, row.says));
        }
    }
}

// Of two equal rows (one code, one name), the one nearest to where the
// chosen pack stood is the choice once the file changed under it, not the
// first: the page shows that one after the click that found the file
// changed, and the next click acts on it.
TEST(SettingsPage, OfEqualRowsTheNearestIsChosenOnceTheFileChanged)
{
    struct Row {
        const char* what;
        const char* click;
        const char* packsAfter;
    };
    const Row rows[] = {
        {"remove", "Remove Training Map", "K9,Two\nC3,Three\n"},
        {"move up", "Move Up", "K9,Two\nK9,Two\nC3,Three\n"},
        {"rename", "Rename Training Map", "K9,Two\nC3,Three\nK9,Renamed\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Page p;
        // the second "K9,Two" is chosen; then the first line goes by hand
        writeFile(kTrainingFileName, "A1,One\nK9,Two\nC3,Three\nK9,Two\n");
        writeFile(kSettingsFileName, "0\n0 1 0\n0 3 0\n");
        p.load();
        ASSERT_EQ(p.h.kestrune->trainingIndex, 3);
        writeFile(kTrainingFileName, "K9,Two\nC3,Three\nK9,Two\n");
        p.ui("type \"Training Map Name\" Renamed");
        // Two rows could be the pack the page showed: the first click only
        // shows the list as it now is, with the nearer row chosen (row 2 of
        // 0 and 2, the pack stood at 3); the second acts on that row.
        const std::string click = std::string("click \"") + row.click + "\"";
        p.ui(click);
        EXPECT_EQ(Page::readText(kTrainingFileName), "K9,Two\nC3,Three\nK9,Two\n");
        EXPECT_EQ(p.h.kestrune->settingsPage.listRefusal,
                  "The training list changed on disk; check the chosen pack and click again.");
        EXPECT_EQ(p.h.kestrune->trainingIndex, 2);
        p.ui(click);
        EXPECT_EQ(Page::readText(kTrainingFileName), row.packsAfter);
    }
}

// Of rows with the chosen code, the one with the chosen pack's name is the
// choice when the file changes under it, whatever is nearer: the name is
// the one the pack has now, after a load, a pick or a rename.
TEST(SettingsPage, OfRowsWithTheChosenCodeTheOneWithItsNameStaysChosen)
{
    struct Row {
        const char* what;
        const char* settings;
        const char* before;  // `ui` lines before the hand edit; "" for none
        const char* edited;  // the file as edited by hand
        const char* chosen;  // after the next add, and at the index
        std::int32_t index;
    };
    const Row rows[] = {
        // the name the load found at the stored index
        {"after a load", "0\n0 1 0\n0 1 0\ntraining 1 A1\n", "", "A1,Dribbles\nA1,Extra\nA1,Aerials", "Aerials", 2},
        {"after a pick", "0\n0 1 0\n0 0 0\n", "pick \"Training Packs\" Aerials", "A1,Dribbles\nA1,Extra\nA1,Aerials",
         "Aerials", 2},
        // the new name, not the one it had
        {"after a rename", "0\n0 1 0\n0 1 0\n", "type \"Training Map Name\" Ceiling\nclick \"Rename Training Map\"",
         "A1,Ceiling\nA1,Dribbles\nA1,Aerials", "Ceiling", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Page p;
        writeFile(kTrainingFileName, "A1,Dribbles\nA1,Aerials\n");
        writeFile(kSettingsFileName, row.settings);
        p.load();
        std::string_view lines = row.before;
        while (!lines.empty()) {
            const std::size_t end = std::min(lines.find('\n'), lines.size());
            p.ui(std::string(lines.substr(0, end)));
            lines.remove_prefix(std::min(end + 1, lines.size()));
        }
        writeFile(kTrainingFileName, row.edited);
        p.ui("type \"Training Map Code\" B2");
        p.ui("type \"Training Map Name\" New");
        p.ui("click \"Add Training Map\"");
        ASSERT_EQ(trainingMaps.size(), 4u);
        EXPECT_EQ(p.driver.shownIn("Training Packs"), row.chosen);
        EXPECT_EQ(p.h.kestrune->trainingIndex, row.index);
    }
}

// A read of the file that finds the chosen pack elsewhere saves its new
// place at once, also when the click then has nothing to do.
TEST(SettingsPage, AReadThatMovesTheChoiceSavesItEvenWhenTheClickDoesNothing)
{
    struct Row {
        const char* what;
        std::int32_t index;
        const char* click;
    };
    const Row rows[] = {
        {"rename to the name it has", 1, "Rename Training Map"},
        {"move down from the end", 2, "Move Down"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Page p;
        writeFile(kTrainingFileName, "A1,One\nB2,Two\nC3,Three\n");
        writeFile(kSettingsFileName, "0\n0 1 0\n0 " + std::to_string(row.index) + " 0\n");
        p.load();
        writeFile(kTrainingFileName, "Z0,Zero\nA1,One\nB2,Two\nC3,Three\n");
        p.forgetSettingsFile();
        p.ui("type \"Training Map Name\" Two");
        p.ui(std::string("click \"") + row.click + "\"");
        EXPECT_EQ(readFile(kTrainingFileName), "Z0,Zero\nA1,One\nB2,Two\nC3,Three\n") << "the click wrote it";
        EXPECT_EQ(p.h.kestrune->trainingIndex, row.index + 1);
        ASSERT_TRUE(p.settingsWritten());
        EXPECT_EQ(storedTrainingIndex(), row.index + 1);
    }
}

// A hand edit in place that keeps the file's size, its times set back after
// it to what they were, as an editor that keeps them does (or as one made
// within a tick of a coarse file clock leaves them): only reading the file
// tells it changed.
void editKeepingSizeAndTimes(const fs::path& file, std::size_t at, std::string_view bytes)
{
#ifdef _WIN32
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    FILETIME created, accessed, written;
    ASSERT_TRUE(GetFileTime(handle, &created, &accessed, &written));
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    DWORD wrote = 0;
    EXPECT_TRUE(WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, &where));
    EXPECT_TRUE(SetFileTime(handle, &created, &accessed, &written));
    CloseHandle(handle);
#else
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const int fd = ::open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    EXPECT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
#endif
}

TEST(SettingsPage, AnEditThatLeavesTheStampAsItWasIsNotLost)
{
    Page p;
    writeFile(kTrainingFileName, "A1,One\n");
    p.load();
    p.ui("type \"Training Map Code\" B2");
    p.ui("type \"Training Map Name\" Two");
    p.ui("click \"Add Training Map\"");
    ASSERT_EQ(readFile(kTrainingFileName), onDisk("A1,One\nB2,Two\n"));
    const FileStamp written = stampOf(kTrainingFileName);
    editKeepingSizeAndTimes(kTrainingFileName, readFile(kTrainingFileName).find("B2"), "X9");
    const FileStamp edited = stampOf(kTrainingFileName);
    ASSERT_EQ(readFile(kTrainingFileName), onDisk("A1,One\nX9,Two\n"));
    ASSERT_EQ(edited.size, written.size);
    ASSERT_EQ(edited.modified, written.modified);
    ASSERT_EQ(edited.inode, written.inode) << "edited in place";
    p.ui("type \"Training Map Code\" C3");
    p.ui("type \"Training Map Name\" Three");
    p.ui("click \"Add Training Map\"");
    EXPECT_EQ(readFile(kTrainingFileName), onDisk("A1,One\nX9,Two\nC3,Three\n"));
    EXPECT_EQ(trainingMaps, parseTrainingMaps(readFile(kTrainingFileName)));
}

//-----------------------------------------------------------------------------
// A file that cannot be written
//-----------------------------------------------------------------------------

// While it lives, "training_maps.txt" can be read but not written: on
// Windows its read-only attribute; elsewhere (the tests run as root, who may
// write a read-only file) the rename that would put the new file in its place
// is refused as on a read-only file system. Other files are written as ever.
class TrainingFileUnwritable {
public:
#ifdef _WIN32
    TrainingFileUnwritable() { fs::permissions(kTrainingFileName, fs::perms::owner_read); }
    ~TrainingFileUnwritable() { writable(); }
    void writable() { fs::permissions(kTrainingFileName, fs::perms::owner_all); }
    // "Access is denied" on Windows, "Access denied" in Wine's words.
    static constexpr const char* kReason = "Access";
#else
    TrainingFileUnwritable() : previous_(renameTemporary)
    {
        renameTemporary = [](const char* from, const char* to) {
            if (fs::path(to).filename() == kTrainingFileName) {
                errno = EROFS;
                return -1;
            }
            return ::rename(from, to);
        };
    }
    ~TrainingFileUnwritable() { writable(); }
    void writable() { renameTemporary = previous_; }
    static constexpr const char* kReason = "Read-only file system";

private:
    int (*previous_)(const char*, const char*);
#endif
};

TEST(SettingsPage, AnEditTheFileDidNotTakeChangesNothingAndSaysWhy)
{
    // "B2,Two" (index 1) is selected; each click fails, then succeeds once
    // the file can be written.
    struct Row {
        const char* what;
        const char* click;
        const char* packsAfter;  // after the second click
        std::int32_t indexAfter;
    };
    const Row rows[] = {
        {"add", "Add Training Map", "A1,One\nB2,Two\nC3,Three\nD4,Four\n", 1},
        {"remove", "Remove Training Map", "A1,One\nC3,Three\n", 1},
        {"move up", "Move Up", "B2,Two\nA1,One\nC3,Three\n", 0},
        {"move down", "Move Down", "A1,One\nC3,Three\nB2,Two\n", 2},
        {"rename", "Rename Training Map", "A1,One\nB2,Four\nC3,Three\n", 1},
    };
    const std::string packs = onDisk("A1,One\nB2,Two\nC3,Three\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Page p;
        writeFile(kTrainingFileName, packs);
        writeFile(kSettingsFileName, "0\n0 1 0\n0 1 0\n");
        p.load();
        const MapList before = trainingMaps;
        p.ui("type \"Training Map Code\" D4");
        p.ui("type \"Training Map Name\" Four");
        const std::string click = std::string("click \"") + row.click + "\"";
        {
            TrainingFileUnwritable unwritable;
            p.ui(click);
            const std::string says = std::string("The training list could not be saved: ") + unwritable.kReason;
            EXPECT_TRUE(pageShows(p, says)) << p.driver.shownPage();
            EXPECT_EQ(trainingMaps, before);
            EXPECT_EQ(readFile(kTrainingFileName), packs);
            EXPECT_EQ(p.h.kestrune->trainingIndex, 1);
            EXPECT_EQ(p.driver.shownIn("Training Map Code"), "D4");
            EXPECT_EQ(p.driver.shownIn("Training Map Name"), "Four");
            EXPECT_EQ(matchEnd(p), std::vector<std::string>{"load_training B2"});
            unwritable.writable();
            p.ui(click);
            EXPECT_FALSE(pageShows(p, says));
        }
        EXPECT_EQ(readFile(kTrainingFileName), onDisk(row.packsAfter)) << "done once";
        EXPECT_EQ(trainingMaps, parseTrainingMaps(row.packsAfter));
        EXPECT_EQ(p.h.kestrune->trainingIndex, row.indexAfter);
    }
}

//-----------------------------------------------------------------------------
// Workshop maps: the folder and the rescan
//-----------------------------------------------------------------------------

TEST(SettingsPage, RescanKeepsTheSelectedMapWhereverItNowStands)
{
    Page p;
    const fs::path mods = fs::absolute(p.dir.path()) / "Rocket League" / "mods";
    const auto add = [&](const char* name) { writeFile(mods / name, ""); };
    for (const char* name : {"A.upk", "B.upk", "C.upk"})
        add(name);
    writeFile(kSettingsFileName, "0\n0 0 1\n0 0 0\n");
    p.load();
    // A change of the variable scans its folder at once.
    p.h.console("kestrune_mods_folder " + mods.string());
    ASSERT_EQ(workshopMaps.size(), 3u);
    p.ui("pick \"Workshop Maps\" B");
    const std::string b = workshopMaps[static_cast<std::size_t>(p.h.kestrune->workshopIndex)].loadArg;

    struct Step {
        const char* what;
        std::vector<const char*> added, removed;
        std::size_t count;
    };
    const Step steps[] = {
        {"maps added", {"D.upk", "E.upk", "Sub/F.upk"}, {}, 6},
        {"maps removed", {}, {"A.upk", "D.upk", "Sub/F.upk"}, 3},
        {"added and removed", {"0.upk"}, {"C.upk"}, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (const char* name : step.added)
            add(name);
        for (const char* name : step.removed)
            fs::remove(mods / name);
        const std::int32_t before = p.h.kestrune->workshopIndex;
        p.forgetSettingsFile();
        p.ui("click \"Rescan Workshop Maps\"");
        ASSERT_EQ(workshopMaps.size(), step.count);
        const MapChoice* selected = rowAt(workshopMaps, p.h.kestrune->workshopIndex);
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->loadArg, b);
        // Saved when the selection moved to another position, and only then.
        EXPECT_EQ(p.settingsWritten(), p.h.kestrune->workshopIndex != before);
        EXPECT_TRUE(pageShows(p, std::to_string(step.count) + " workshop maps in " + mods.string()));
    }

    // The selected map itself gone: the index is left as it was.
    fs::remove(mods / "B.upk");
    const std::int32_t before = p.h.kestrune->workshopIndex;
    p.forgetSettingsFile();
    p.ui("click \"Rescan Workshop Maps\"");
    EXPECT_EQ(workshopMaps.size(), 2u);
    EXPECT_EQ(p.h.kestrune->workshopIndex, before);
    EXPECT_FALSE(p.settingsWritten());
}

// Workshop maps are drawn with the names the player gave their files, and
// the filter finds them as typed. On Windows the scan reads the names wide:
// a name the narrow code page cannot hold is listed as well, and the status
// line says that it cannot be loaded.
TEST(SettingsPage, WorkshopNamesShowAsWrittenAndAreFoundAsTyped)
{
    Page p;
    const fs::path mods = fs::absolute(p.dir.path()) / "mods";
    const fs::path cafe = mods / fs::path(u8"Caf\u00e9.upk");
    const fs::path uber = mods / fs::path(u8"\u00dcber.upk");
    for (const fs::path& file : {cafe, uber, mods / "Plain.upk"})
        writeFile(file, "");
    writeFile(kSettingsFileName, "0\n0 0 1\n0 0 0\n");
    p.load();
    p.h.console("kestrune_mods_folder " + mods.string());
    ASSERT_EQ(workshopMaps.size(), 3u);
    // Dear ImGui's filter compares a text's first byte through the C
    // library's toupper, which glibc answers for a byte past 0x7F with a
    // value no char holds: there a text typed must not start with one.
    // Windows' own answers it as it is.
#if defined(_WIN32)
    const char* const typed[] = {"\u00dcber", "\u00e9"};
#else
    const char* const typed[] = {"ber", "af\u00e9"};
#endif
    p.ui("open \"Workshop Maps\"");
    p.ui(std::string("type Filter ") + typed[0]);
    EXPECT_EQ(p.driver.shownRows(), "\u00dcber");
    p.ui(std::string("type Filter ") + typed[1]);
    EXPECT_EQ(p.driver.shownRows(), "Caf\u00e9");
    // The game is given the path in the code page of narrow file names.
    const auto narrow = [](const fs::path& path) {
#if defined(_WIN32)
        const std::wstring& wide = path.native();
        const int wideLength = static_cast<int>(wide.size());
        const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
        std::string out(static_cast<std::size_t>(length), '\0');
        WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, out.data(), length, nullptr, nullptr);
        return out;
#else
        return path.string();
#endif
    };
    p.ui("pick \"Workshop Maps\" Caf\u00e9");
    EXPECT_EQ(matchEnd(p), std::vector<std::string>{"load_workshop \"" + narrow(cafe) + "\""});
    EXPECT_TRUE(pageShows(p, "3 workshop maps in"));
    EXPECT_FALSE(pageShows(p, "cannot be loaded"));

#if defined(_WIN32)
    if (GetACP() != 1252)
        GTEST_SKIP() << "a name outside the code page is chosen for code page 1252, not " << GetACP();
    // Japanese, outside code page 1252: listed by its name, with no path to
    // give the game, and counted on the status line.
    const HANDLE made = CreateFileW((mods / L"\u65e5\u672c.upk").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);
    p.ui("click \"Rescan Workshop Maps\"");
    ASSERT_EQ(workshopMaps.size(), 4u);
    const std::string japanese = "\xe6\x97\xa5\xe6\x9c\xac";
    const auto row = std::find_if(workshopMaps.begin(), workshopMaps.end(),
                                  [&](const MapChoice& map) { return map.label == japanese; });
    ASSERT_NE(row, workshopMaps.end());
    EXPECT_EQ(row->loadArg, "");
    EXPECT_TRUE(pageShows(p, "1 map cannot be loaded: its path has characters outside the system's code page"))
        << p.driver.shownPage();
    p.ui("pick \"Workshop Maps\" #" + std::to_string(row - workshopMaps.begin()));
    p.h.take();
    p.h.console("kestrune_enabled 1");
    p.h.host.runFunction(sim::kMatchEnded);
    EXPECT_EQ(p.h.take(), std::vector<std::string>{"log: Chosen workshop map cannot be loaded, its path has characters "
                                                   "outside the system's code page: " + japanese});
#endif
}

TEST(SettingsPage, RescanOfAMissingFolderSaysSoEachTime)
{
    Page p;
    const fs::path mods = fs::absolute(p.dir.path()) / "nowhere";
    writeFile(p.dir.path() / "one" / "Arena.upk", "");
    p.load();
    p.h.console("kestrune_mods_folder " + (fs::absolute(p.dir.path()) / "one").string());
    EXPECT_EQ(p.h.take(), std::vector<std::string>{});
    EXPECT_TRUE(pageShows(p, "1 workshop map in " + (fs::absolute(p.dir.path()) / "one").string()));
    p.h.console("kestrune_mods_folder " + mods.string());
    EXPECT_EQ(p.h.take(), std::vector<std::string>{"log: Mods folder not found"});
    for (int i = 0; i < 2; ++i) {
        p.ui("click \"Rescan Workshop Maps\"");
        EXPECT_EQ(p.h.take(), std::vector<std::string>{"log: Mods folder not found"});
    }
    EXPECT_TRUE(workshopMaps.empty());
    EXPECT_TRUE(pageShows(p, "0 workshop maps in " + mods.string()));
    EXPECT_FALSE(p.settingsWritten());
}

// The status line is wrapped once, when it changes, and then drawn as it
// stands: it must show exactly what Dear ImGui's own wrapped text shows, glyph
// for glyph, at every width.
TEST(SettingsPage, TheStatusLineWrapsAsDearImGuiWrapsIt)
{
    struct Row {
        const char* what;
        const char* text;
        float width;
    };
    const Row rows[] = {
        {"fits", "3 workshop maps in C:\\Games\\mods", 500.0f},
        {"a folder wider than the window",
         "12 workshop maps in /home/player/.steam/steam/steamapps/common/rocketleague/TAGame/CookedPCConsole/mods",
         300.0f},
        {"words and runs of blanks", "a  bb   ccc    dddd     eeeee  ffffff", 40.0f},
        // a word longer than a line is cut where it stops fitting
        {"a long word", "1 workshop map in /aVeryLongFolderNameWithoutAnyPlaceToBreakIt/mods", 90.0f},
        {"punctuation", "one,two.three;four!five?six'seven\"eight", 50.0f},
        {"not even one character fits", "ab cd", 1.0f},
        {"characters outside ASCII", "2 workshop maps in /home/jörg/Spiele/Straße/mods", 70.0f},
        {"a line feed in the folder", "1 workshop map in /tmp/odd\nname/with a space", 80.0f},
        {"blanks at the end", "0 workshop maps in /x   ", 60.0f},
        {"empty", "", 100.0f},
    };

    ImGuiContext* const previous = ImGui::GetCurrentContext();
    ImGuiContext* const context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800.0f, 600.0f);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::NewFrame();
    ImGui::Begin("wrap");
    ImDrawList& list = *ImGui::GetWindowDrawList();
    ImFont& font = *ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    // The glyphs drawn for `text`, as corners and texture coordinates.
    const auto glyphs = [&](const std::string& text, float width) {
        const int first = list.VtxBuffer.Size;
        const ImVec4 everywhere(-1e6f, -1e6f, 1e6f, 1e6f);  // nothing clipped away
        list.AddText(&font, size, ImVec2(10.0f, 20.0f), IM_COL32_WHITE, text.data(), text.data() + text.size(), width,
                     &everywhere);
        std::vector<float> out;
        for (int i = first; i < list.VtxBuffer.Size; ++i)
            out.insert(out.end(), {list.VtxBuffer[i].pos.x, list.VtxBuffer[i].pos.y, list.VtxBuffer[i].uv.x,
                                   list.VtxBuffer[i].uv.y});
        return out;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string shown = wrappedText(row.text, font, size, row.width);
        const std::vector<float> drawn = glyphs(shown, 0.0f);
        EXPECT_EQ(drawn, glyphs(row.text, row.width)) << shown;
        const ImVec2 bySelf = font.CalcTextSizeA(size, FLT_MAX, 0.0f, shown.data(), shown.data() + shown.size());
        const ImVec2 byImGui = font.CalcTextSizeA(size, FLT_MAX, row.width, row.text, row.text + std::strlen(row.text));
        EXPECT_EQ(bySelf.y, byImGui.y) << "as many lines";
    }
    ImGui::End();
    ImGui::EndFrame();
    ImGui::DestroyContext(context);
    ImGui::SetCurrentContext(previous);
}

// The line above "Rescan Workshop Maps" says what the scan met: the folder
// (cut as a label is, so a path of any length costs a frame the same), and
// on a second line what kept the scan from the whole folder.
TEST(SettingsPage, StatusLineSaysWhatTheScanMet)
{
    struct Row {
        const char* what;
        std::function<std::string(const fs::path& work)> folder;  // the variable's value; makes the tree
        std::size_t limit;
        std::string shown;     // the status line, with @FOLDER@ for the folder given
        std::vector<std::string> log;
    };
    const std::string longName = "/" + std::string(1 << 20, 'a');
    const std::string longestPath = "/" + std::string(kLongestModsFolder - 1, 'a');
    const Row rows[] = {
        {"a folder of maps",
         [](const fs::path& work) {
             writeFile(work / "mods" / "A.upk", "");
             writeFile(work / "mods" / "B" / "B.upk", "");
             return (work / "mods").string();
         },
         kScanEntryLimit, "2 workshop maps in @FOLDER@", {}},
        // the walk stops, keeps what it met, and the player is told
        {"more entries than the limit",
         [](const fs::path& work) {
             writeFile(work / "mods" / "A.upk", "");
             writeFile(work / "mods" / "B" / "B.upk", "");
             return (work / "mods").string();
         },
         2, "1 workshop map in @FOLDER@\nMods folder scan stopped after 2 entries",
         {"log: Mods folder scan stopped after 2 entries"}},
#if !defined(_WIN32)
        {"a link loop at the folder's path",
         [](const fs::path& work) {
             fs::create_directory_symlink("loop", work / "loop");
             return (work / "loop").string();
         },
         kScanEntryLimit, "0 workshop maps in @FOLDER@\nMods folder cannot be read: Too many levels of symbolic links",
         {}},
        // as long as a path may be: looked at, and drawn cut at 256 bytes, then "..."
        {"a folder of the longest path", [&](const fs::path&) { return longestPath; }, kScanEntryLimit,
         "0 workshop maps in " + longestPath.substr(0, 256) + "...\nMods folder cannot be read: File name too long",
         {}},
        // a byte longer, or a megabyte: no path at all, not looked at, not logged
        {"a folder one byte longer than a path may be", [&](const fs::path&) { return longestPath + "a"; },
         kScanEntryLimit, "0 workshop maps\nMods folder path is too long", {}},
        {"a folder name of a megabyte", [&](const fs::path&) { return longName; }, kScanEntryLimit,
         "0 workshop maps\nMods folder path is too long", {}},
#endif
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Page p;
        p.load();
        const std::string folder = row.folder(fs::absolute(p.dir.path()));
        const EntryLimitForTest limit(row.limit);
        p.h.console("kestrune_mods_folder " + folder);
        EXPECT_EQ(p.h.take(), row.log);
        std::string shown = row.shown;
        if (const std::size_t at = shown.find("@FOLDER@"); at != std::string::npos)
            shown.replace(at, 8, folder);
        EXPECT_TRUE(pageShows(p, shown)) << p.driver.shownPage();
    }
}

//-----------------------------------------------------------------------------
// Tooltips
//-----------------------------------------------------------------------------

// Every item the page shows, hovered: the items with a tooltip show their
// own, and every other item none. The page as it is with a training pack
// chosen, when it shows the most items.
TEST(SettingsPage, EachItemShowsItsOwnTooltipOrNone)
{
    const std::map<std::string, std::string> tooltips = {
        {"Reque", "After loading a Freeplay/Training/Workshop map, you'll be queued back into the mode you were in before."},
        {"Win = Stay in Lobby", "After winning a game, it keeps you in the lobby, allowing you to team up with you team mate"},
        {"Add Training Map", "Adds a custom training map to the list."},
        {"Remove Training Map", "Removes the selected training map from the list."},
        {"Move Up", "Moves the selected pack one place up the list"},
        {"Move Down", "Moves the selected pack one place down the list"},
        {"Rename Training Map", "Gives the selected pack the name typed above"},
        {"Next Map Each Match", "After each match, the next map of the chosen list is selected for the match after"},
    };
    Page p;
    writeFile(kTrainingFileName, "A1,One\nB2,Two\n");
    writeFile(kSettingsFileName, "0\n0 1 0\n0 0 0\n");
    p.load();
    // The page's items, as the driver lists them for a label it does not find.
    std::string error;
    ASSERT_FALSE(p.driver.run("hover \"no such item\"", &error));
    const std::string listed = error.substr(error.find("it shows: ") + 10);
    std::vector<std::string> items;
    for (std::size_t open = listed.find('"'); open != std::string::npos;) {
        const std::size_t close = listed.find('"', open + 1);
        items.push_back(listed.substr(open + 1, close - open - 1));
        open = listed.find('"', close + 1);
    }
    for (const auto& [label, tooltip] : tooltips)
        EXPECT_NE(std::find(items.begin(), items.end(), label), items.end()) << label << " is on the page";
    EXPECT_GT(items.size(), tooltips.size());
    for (const std::string& item : items) {
        SCOPED_TRACE(item);
        p.ui("hover \"" + item + "\"");
        const auto tooltip = tooltips.find(item);
        EXPECT_EQ(p.h.take(), tooltip == tooltips.end() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{"host: tooltip: " + tooltip->second});
    }
}

}  // namespace
