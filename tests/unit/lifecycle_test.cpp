// The module's entry points and the plugin object's load and unload.
#include "fixture.h"

#include "maps/map_choice.h"
#include "plugin/log.h"

using testing_support::PluginHarness;
using testing_support::ScratchDir;

namespace {

// Counts live Kestrune objects through a weak pointer on the module's slot.
bool alive(const std::weak_ptr<BakkesMod::Plugin::BakkesModPlugin>& w) { return !w.expired(); }

TEST(Entry, GetPluginCreatesOneObjectUntilDeleteMe)
{
    auto* first = getPlugin();
    auto* second = getPlugin();
    EXPECT_EQ(first, second);
    const auto object = first->get();
    EXPECT_EQ(getPlugin()->get(), object) << "a second call must not create another object";
    deleteMe();
    EXPECT_EQ(getPlugin(), first) << "the slot's address never changes";
    deleteMe();
}

TEST(Entry, DeleteMeOnEmptySlotDoesNothing)
{
    deleteMe();
    deleteMe();
    auto* slot = getPlugin();
    ASSERT_TRUE(*slot);
    deleteMe();
    EXPECT_FALSE(*slot);
    deleteMe();
    EXPECT_FALSE(*slot);
}

TEST(Entry, ObjectLivesWhileTheHostHoldsACopy)
{
    auto hostCopy = *getPlugin();
    std::weak_ptr<BakkesMod::Plugin::BakkesModPlugin> watch = hostCopy;
    deleteMe();
    EXPECT_TRUE(alive(watch));
    hostCopy.reset();
    EXPECT_FALSE(alive(watch));
}

TEST(Entry, GetPluginAfterDeleteMeGivesFreshObject)
{
    auto* k = static_cast<Kestrune*>(getPlugin()->get());
    k->enabled = k->loadTraining = k->requeue = k->playerWon = true;
    k->freeplayIndex = 9;
    deleteMe();
    const auto* fresh = static_cast<const Kestrune*>(getPlugin()->get());
    EXPECT_FALSE(fresh->enabled || fresh->loadTraining || fresh->loadWorkshop ||
                 fresh->loadFreeplay || fresh->requeue || fresh->playerWon ||
                 fresh->stayInLobbyOnWin);
    EXPECT_EQ(fresh->freeplayIndex, 0);
    EXPECT_EQ(fresh->trainingIndex, 0);
    EXPECT_EQ(fresh->workshopIndex, 0);
    deleteMe();
}

TEST(Entry, ExportedRecord)
{
    EXPECT_EQ(exports.interfaceRevision, 95u);
    EXPECT_STREQ(exports.classText, "Kestrune");
    EXPECT_EQ(exports.titleText, exports.classText) << "slots 3 and 4 share one text";
    EXPECT_STREQ(exports.versionText, "1.0.0.187");
    EXPECT_EQ(exports.kindCode, 1u);
    EXPECT_EQ(exports.createEntry, &getPlugin);
    EXPECT_EQ(exports.releaseEntry, &deleteMe);
    // The main source as the checkout names it: a module a player takes
    // carries nothing of the folder it was built in.
    EXPECT_STREQ(exports.sourcePath, "plugin/Kestrune.cpp");
}

TEST(Lifecycle, LoadLogsFirstRegistersVariablesThenHooks)
{
    ScratchDir dir;
    PluginHarness h;
    // The first line goes out before either variable exists.
    bool variableSeenAtFirstLine = true;
    h.onLine = [&](const std::string&) {
        if (h.lines.empty())
            variableSeenAtFirstLine = static_cast<bool>(h.host.findCvar("kestrune_enabled"));
    };
    h.load();
    ASSERT_FALSE(h.lines.empty());
    EXPECT_EQ(h.lines.front(), "log: Kestrune loaded!");
    EXPECT_FALSE(variableSeenAtFirstLine);
    EXPECT_TRUE(h.host.findCvar("kestrune_enabled"));
    EXPECT_TRUE(h.host.findCvar("kr_training_maps"));
    EXPECT_EQ(h.host.findCvar("kestrune_enabled").getStringValue(), "0");
    EXPECT_EQ(h.host.findCvar("kr_training_maps").getStringValue(), "");
    EXPECT_EQ(h.host.findCvar("kestrune_stay_in_lobby").getStringValue(), "0");
    EXPECT_EQ(h.host.findCvar("kestrune_rotate").getStringValue(), "0");
    EXPECT_EQ(h.host.findCvar("kestrune_mods_folder").getStringValue(), "");
    EXPECT_EQ(moduleCvars, h.plugin->cvars) << "log lines go through the module's copy";
}

TEST(Lifecycle, EnabledFollowsTheConsoleVariable)
{
    ScratchDir dir;
    PluginHarness h;
    h.load();
    EXPECT_FALSE(h.kestrune->enabled) << "the variable's default is 0";
    h.console("kestrune_enabled 1");
    EXPECT_TRUE(h.kestrune->enabled);
    h.console("kestrune_enabled 0");
    EXPECT_FALSE(h.kestrune->enabled);
    h.console("kestrune_enabled 7");  // clamped into 0..1
    EXPECT_TRUE(h.kestrune->enabled);
    EXPECT_EQ(h.host.findCvar("kestrune_enabled").getStringValue(), "1");
}

TEST(Lifecycle, StayInLobbyFollowsItsVariable)
{
    ScratchDir dir;
    PluginHarness h;
    h.load();
    EXPECT_FALSE(h.kestrune->stayInLobbyOnWin);
    h.console("kestrune_stay_in_lobby 1");
    EXPECT_TRUE(h.kestrune->stayInLobbyOnWin);
    h.console("kestrune_stay_in_lobby 0");
    EXPECT_FALSE(h.kestrune->stayInLobbyOnWin);
    EXPECT_FALSE(std::filesystem::exists("kestrune_settings.cfg")) << "the file does not hold it";
}

// A host keeps its variables' values across loads of the plugin: onLoad takes
// them, so the switch and the option hold without the value changing again.
TEST(Lifecycle, LoadTakesTheValuesTheHostKept)
{
    struct Row {
        const char* what;
        const char* variable;
        const char* kept;
        const char* settingsFile;  // null: none
        bool Kestrune::*field;
        bool want;
        bool fileHasNoSay;  // the settings file, read again after the load, leaves the field as it is
    };
    const Row rows[] = {
        {"switch on", "kestrune_enabled", "1", nullptr, &Kestrune::enabled, true, false},
        {"switch off", "kestrune_enabled", "0", nullptr, &Kestrune::enabled, false, false},
        // the settings file has no say in it: not at the load, nor read again
        {"switch on, file", "kestrune_enabled", "1", "0\n1 0 0\n0 0 0\n", &Kestrune::enabled, true, true},
        {"stay on", "kestrune_stay_in_lobby", "1", nullptr, &Kestrune::stayInLobbyOnWin, true, false},
        // loading the settings turns the option off; the variable's value comes after
        {"stay on, file", "kestrune_stay_in_lobby", "1", "1\n0 1 0\n5 2 0\n", &Kestrune::stayInLobbyOnWin, true, false},
        {"stay off, file", "kestrune_stay_in_lobby", "0", "1\n0 1 0\n5 2 0\n", &Kestrune::stayInLobbyOnWin, false, false},
        {"routine on", "kestrune_rotate", "1", nullptr, &Kestrune::nextMapEachMatch, true, false},
        // the settings file has no say in the routine: with every flag on in
        // it, read at the load and read again, the routine is as the variable says
        {"routine on, file", "kestrune_rotate", "1", "1\n1 1 1\n5 2 0\n", &Kestrune::nextMapEachMatch, true, true},
        {"routine off, file", "kestrune_rotate", "0", "1\n1 1 1\n5 2 0\n", &Kestrune::nextMapEachMatch, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        if (row.settingsFile)
            testing_support::writeFile("kestrune_settings.cfg", row.settingsFile);
        PluginHarness h;
        // Left by an earlier load: the plugin's registration finds it with its value.
        h.host.registerCvar(0, row.variable, row.kept, "", true, 0.0f, true, 1.0f);
        h.load();
        EXPECT_EQ(h.kestrune->*row.field, row.want);
        if (row.fileHasNoSay) {
            h.kestrune->loadSettings();
            EXPECT_EQ(h.kestrune->*row.field, row.want) << "the settings file, read again, changed it";
        }
    }
}

TEST(Lifecycle, TrainingMapsVariableChangesNothing)
{
    ScratchDir dir;
    PluginHarness h;
    h.load();
    const bool enabledBefore = h.kestrune->enabled;
    const bool loadTrainingBefore = h.kestrune->loadTraining;
    h.take();
    h.console("kr_training_maps ABCD-1234,My pack");
    EXPECT_TRUE(h.take().empty());
    EXPECT_EQ(h.kestrune->enabled, enabledBefore);
    EXPECT_EQ(h.kestrune->loadTraining, loadTrainingBefore);
    EXPECT_TRUE(trainingMaps.empty());
}

TEST(Lifecycle, UnloadOnlyLogs)
{
    ScratchDir dir;
    PluginHarness h;
    h.load();
    h.console("kestrune_enabled 1");
    h.take();
    h.plugin->onUnload();
    EXPECT_EQ(h.take(), std::vector<std::string>{"log: gtfo"});
    EXPECT_TRUE(h.kestrune->enabled);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "unload writes no file";
}

TEST(Lifecycle, PluginName)
{
    Kestrune k;
    EXPECT_EQ(k.pluginName(), "Kestrune");
}

}  // namespace
