// What a match end does, decided from the plugin's state.
#include "fixture.h"

#include "flow/match_end.h"
#include "maps/map_choice.h"
#include "maps/settings_file.h"
#include "plugin/log.h"

using testing_support::PluginHarness;
using testing_support::ScratchDir;

namespace {

using Steps = std::vector<MatchEndStep>;
MatchEndStep cmd(std::string text) { return {MatchEndStep::Command, std::move(text)}; }
MatchEndStep log(std::string text) { return {MatchEndStep::Log, std::move(text)}; }
const MatchEndStep kStay = log("Skipping all post-match loads, staying in lobby");
const MatchEndStep kUnsafe = log("Skipping unsafe map argument");
// A workshop row without an argument: its path has no narrow form (maps/workshop_scan.h).
const MatchEndStep kUnloadable =
    log("Chosen workshop map cannot be loaded, its path has characters outside the system's code page: row");
const MatchEndStep kQueue = cmd("queue");
const MatchEndStep kNext = {MatchEndStep::NextMaps, {}};

const MapList kTraining = {{"A1B2-C3D4-E5F6-0789", "Air dribbles"}, {"0000-1111", "Saves"}};
const MapList kWorkshop = {
    {"C:\\Program Files\\Epic Games\\rocketleague\\TAGame\\CookedPCConsole\\mods\\Lethamyr\\Ring.upk",
     "Ring"}};
const MapList kEmpty;

struct Case {
    const char* what;
    bool enabled, stay, won, training, workshop, freeplay, requeue;
    std::int32_t trainingIndex, workshopIndex, freeplayIndex;
    const MapList* trainingList;
    const MapList* workshopList;
    Steps want;
    bool nextMapEachMatch = false;
};

const std::string kRing =
    "load_workshop \"C:\\Program Files\\Epic Games\\rocketleague\\TAGame\\CookedPCConsole\\mods\\Lethamyr\\Ring.upk\"";

const Case kCases[] = {
    // enabled off: nothing at all, whatever else is set
    {"disabled", false, true, true, true, true, true, true, 0, 0, 0, &kTraining, &kWorkshop, {}},
    // a win with stay-in-lobby: the log line, no load
    {"stay, no requeue", true, true, true, false, false, true, false, 0, 0, 0, &kTraining, &kWorkshop, {kStay}},
    // ... and "queue" still follows
    {"stay then queue", true, true, true, false, false, true, true, 0, 0, 0, &kTraining, &kWorkshop, {kStay, kQueue}},
    // stay-in-lobby set but no win: load as usual, no log line
    {"stay without win", true, true, false, false, false, true, false, 0, 0, 0, &kTraining, &kWorkshop, {cmd("load_freeplay Underwater_P")}},
    // a win without stay-in-lobby: load as usual
    {"win without stay", true, false, true, false, false, true, false, 0, 0, 73, &kTraining, &kWorkshop, {cmd("load_freeplay Labs_Utopia_P")}},
    // one load, then queue
    {"training then queue", true, false, false, true, false, false, true, 1, 0, 0, &kTraining, &kWorkshop, {cmd("load_training 0000-1111"), kQueue}},
    // a workshop path with spaces goes between one pair of quotes
    {"workshop quoted", true, false, false, false, true, false, false, 0, 0, 0, &kTraining, &kWorkshop, {cmd(kRing)}},
    // all three flags (a hand-edited file): training, workshop, freeplay, queue
    {"all three", true, false, false, true, true, true, true, 0, 0, 31, &kTraining, &kWorkshop,
     {cmd("load_training A1B2-C3D4-E5F6-0789"), cmd(kRing), cmd("load_freeplay eurostadium_snownight_p"), kQueue}},
    // training chosen with an empty list: only queue
    {"empty training list", true, false, false, true, false, false, true, 0, 0, 0, &kEmpty, &kWorkshop, {kQueue}},
    {"empty workshop list", true, false, false, false, true, false, false, 0, 0, 0, &kTraining, &kEmpty, {}},
    // no map type (fresh install), no requeue: nothing
    {"nothing chosen", true, false, false, false, false, false, false, 0, 0, 0, &kTraining, &kWorkshop, {}},
    {"nothing chosen, requeue", true, false, false, false, false, false, true, 0, 0, 0, &kTraining, &kWorkshop, {kQueue}},
    // indices outside their lists leave that load out, like an empty list
    {"training index past end", true, false, false, true, false, true, false, 2, 0, 0, &kTraining, &kWorkshop, {cmd("load_freeplay Underwater_P")}},
    {"negative workshop index", true, false, false, false, true, false, true, 0, -1, 0, &kTraining, &kWorkshop, {kQueue}},
    {"freeplay index 74", true, false, false, false, false, true, false, 0, 0, 74, &kTraining, &kWorkshop, {}},
    {"freeplay index min", true, false, false, false, false, true, true, 0, 0, INT32_MIN, &kTraining, &kWorkshop, {kQueue}},
    // the routine moves on after everything else has been issued
    {"routine after a load", true, false, false, false, false, true, true, 0, 0, 0, &kTraining, &kWorkshop,
     {cmd("load_freeplay Underwater_P"), kQueue, kNext}, true},
    // a win with stay-in-lobby keeps the map for the next match
    {"routine, staying", true, true, true, false, false, true, true, 0, 0, 0, &kTraining, &kWorkshop, {kStay, kQueue}, true},
    {"routine, won without stay", true, false, true, true, false, false, false, 0, 0, 0, &kTraining, &kWorkshop,
     {cmd("load_training A1B2-C3D4-E5F6-0789"), kNext}, true},
    {"routine, disabled", false, false, false, false, false, true, true, 0, 0, 0, &kTraining, &kWorkshop, {}, true},
};

TEST(MatchEnd, DecisionTable)
{
    Kestrune k;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        k.enabled = c.enabled;
        k.stayInLobbyOnWin = c.stay;
        k.playerWon = c.won;
        k.loadTraining = c.training;
        k.loadWorkshop = c.workshop;
        k.loadFreeplay = c.freeplay;
        k.requeue = c.requeue;
        k.trainingIndex = c.trainingIndex;
        k.workshopIndex = c.workshopIndex;
        k.freeplayIndex = c.freeplayIndex;
        k.nextMapEachMatch = c.nextMapEachMatch;
        EXPECT_EQ(decideMatchEnd(k, *c.trainingList, *c.workshopList, freeplayMaps), c.want);
    }
}

TEST(MatchEnd, NextIndex)
{
    const struct Row {
        const char* what;
        std::int32_t index;
        std::size_t rows;
        std::int32_t want;
    } rows[] = {
        {"middle row", 1, 3, 2},
        {"last row wraps to the first", 2, 3, 0},
        {"one row", 0, 1, 0},
        // past the end (the list shrank): the first
        {"past the end", 5, 3, 0},
        {"negative index", -4, 3, 0},
        {"index -1", -1, 3, 0},
        {"largest index", INT32_MAX, 3, 0},
        // nothing to move to: the index stays
        {"empty list", 2, 0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(nextIndex(row.index, row.rows), row.want);
    }
}

// A chosen pack or map that is missing keeps its index, and the routine
// moves on from there as from a row: the row after the index, or the first
// when that is past the end (the list shrank), and that row is the choice
// from then on, no longer missing.
TEST(MatchEnd, TheRoutineMovesOnFromAMissingChoice)
{
    const struct Row {
        const char* what;
        bool training;  // the training list; else the workshop list
        std::int32_t index;
        std::int32_t want;
    } rows[] = {
        {"missing pack, inside", true, 1, 2},
        {"missing pack, past the end", true, 5, 0},
        {"missing map, inside", false, 1, 2},
        {"missing map, past the end", false, 5, 0},
    };
    const std::filesystem::path mods = "mods";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        testing_support::ScratchDir dir;
        Kestrune k;
        trainingMaps = {{"C0", "zero"}, {"C1", "one"}, {"C2", "two"}};
        workshopMaps = {{(mods / "M0.upk").string(), "M0"}, {(mods / "M1.upk").string(), "M1"},
                        {(mods / "M2.upk").string(), "M2"}};
        k.workshopRoot = mods;
        k.nextMapEachMatch = true;
        std::int32_t& index = row.training ? k.trainingIndex : k.workshopIndex;
        std::string& choice = row.training ? k.trainingChoice : k.workshopChoice;
        bool& missing = row.training ? k.trainingMissing : k.workshopMissing;
        (row.training ? k.loadTraining : k.loadWorkshop) = true;
        index = row.index;
        choice = "GONE";
        missing = true;

        k.moveToNextMaps();
        EXPECT_EQ(index, row.want);
        EXPECT_FALSE(missing);
        EXPECT_EQ(choice, row.training ? "C" + std::to_string(row.want) : "M" + std::to_string(row.want) + ".upk");
        trainingMaps.clear();
        workshopMaps.clear();
    }
}

TEST(MatchEnd, UnsafeArgumentsAreNotSent)
{
    // Whether each load sends the row's argument or refuses it with the log
    // line; the two unquoted loads refuse more than the quoted workshop one.
    struct Row {
        const char* what;
        std::string arg;
        bool training, workshop, freeplay;  // sent
    } rows[] = {
        {"semicolon", "ABCD;queue", false, false, false},
        {"double quote", "x\" ; load_freeplay y", false, false, false},
        {"line feed", "ABCD\nqueue", false, false, false},
        {"carriage return", "ABCD\r", false, false, false},
        {"tab", "AB\tCD", false, false, false},
        {"nul", std::string("AB\0CD", 5), false, false, false},
        {"delete", "AB\x7f", false, false, false},
        // no argument at all: a malformed command for every load (a workshop
        // row has none when its path has no narrow form, and says so below)
        {"empty", "", false, false, false},
        // a space would split an unquoted argument in two
        {"space", "AB CD", false, true, false},
        {"leading space", " ABCD", false, true, false},
        // spaces, commas, backslashes, apostrophes and UTF-8 in a quoted path
        {"workshop path", "C:\\Mods dir\\Jo's map, v2 \xc3\xa9.upk", false, true, false},
        // what the unquoted loads take
        {"plain code", "A1B2-C3D4", true, true, true},
        {"comma and UTF-8", "AB,C\xc3\xa9", true, true, true},
    };
    struct Load {
        const char* prefix;
        const char* quote;
        bool Row::*sent;
    } loads[] = {
        {"load_training", "", &Row::training},
        {"load_workshop", "\"", &Row::workshop},
        {"load_freeplay", "", &Row::freeplay},
    };
    Kestrune k;
    k.enabled = true;
    k.requeue = true;
    for (const Row& row : rows) {
        const MapList list = {{row.arg, "row"}};
        for (const Load& load : loads) {
            SCOPED_TRACE(std::string(row.what) + ", " + load.prefix);
            k.loadTraining = load.sent == &Row::training;
            k.loadWorkshop = load.sent == &Row::workshop;
            k.loadFreeplay = load.sent == &Row::freeplay;
            const bool unloadable = row.arg.empty() && load.sent == &Row::workshop;
            const Steps want = row.*load.sent
                                   ? Steps{cmd(std::string(load.prefix) + " " + load.quote + row.arg + load.quote), kQueue}
                               : unloadable ? Steps{kUnloadable, kQueue}
                                            : Steps{kUnsafe, kQueue};
            EXPECT_EQ(decideMatchEnd(k, list, list, list), want);
        }
    }
    // One refused row leaves the other loads as they were.
    k.loadTraining = k.loadWorkshop = k.loadFreeplay = true;
    const MapList bad = {{"AB CD", "bad"}};
    EXPECT_EQ(decideMatchEnd(k, bad, bad, freeplayMaps),
              (Steps{kUnsafe, cmd("load_workshop \"AB CD\""), cmd("load_freeplay Underwater_P"), kQueue}));
}

TEST(MatchEnd, HandlerIssuesThroughTheHost)
{
    ScratchDir dir;
    PluginHarness h;
    h.load();
    h.kestrune->loadFreeplay = true;
    h.kestrune->freeplayIndex = 19;
    h.kestrune->requeue = true;
    h.take();

    h.host.runFunction(sim::kMatchEnded);
    EXPECT_TRUE(h.take().empty()) << "disabled right after load";

    h.console("kestrune_enabled 1");
    h.host.runFunction(sim::kMatchEnded);
    EXPECT_EQ(h.take(), (std::vector<std::string>{
                            "cmd: load_freeplay FF_Dusk_P",
                            "host: game loads freeplay arena FF_Dusk_P",
                            "cmd: queue",
                            "host: game queues for the last playlist",
                        }));

    // A win kept across two match ends takes the lobby branch both times.
    h.kestrune->stayInLobbyOnWin = true;
    h.kestrune->requeue = false;
    h.host.announceStat("Win", "local");
    h.take();
    for (int i = 0; i < 2; ++i) {
        h.host.runFunction(sim::kMatchEnded);
        EXPECT_EQ(h.take(), std::vector<std::string>{"log: Skipping all post-match loads, staying in lobby"});
    }
}

// Every chosen list moves on, a missing choice too, and what was moved to is
// the choice from now on, on disk as well.
TEST(MatchEnd, RoutineMovesEveryChosenList)
{
    ScratchDir dir;
    testing_support::writeFile("training_maps.txt", "A1,One\nC3,Three\nD4,Four\n");
    testing_support::writeFile("mods/Here.upk", "");
    // Hand-edited: all three types chosen; freeplay on its last arena.
    // Both chosen maps are gone from their lists.
    testing_support::writeFile("kestrune_settings.cfg", "0\n1 1 1\n73 1 0\ntraining 1 B2\nworkshop 0 Gone.upk\n");
    PluginHarness h;
    h.host.registerCvar(0, "kestrune_mods_folder", (dir.path() / "mods").string(), "", false, 0.0f, false, 0.0f);
    h.load();
    h.console("kestrune_enabled 1");
    h.console("kestrune_rotate 1");
    ASSERT_TRUE(h.kestrune->nextMapEachMatch);
    ASSERT_TRUE(h.kestrune->trainingMissing);
    ASSERT_TRUE(h.kestrune->workshopMissing);
    h.take();

    h.host.runFunction(sim::kMatchEnded);
    EXPECT_EQ(h.take(), (std::vector<std::string>{
                            "log: Chosen training pack is missing: B2",
                            "log: Chosen workshop map is missing: Gone.upk",
                            "cmd: load_freeplay Labs_Utopia_P",
                            "host: game loads freeplay arena Labs_Utopia_P",
                        }));
    EXPECT_EQ(h.kestrune->trainingIndex, 2);
    EXPECT_EQ(h.kestrune->trainingChoice, "D4");
    EXPECT_FALSE(h.kestrune->trainingMissing);
    EXPECT_EQ(h.kestrune->workshopIndex, 0);
    EXPECT_EQ(h.kestrune->workshopChoice, "Here.upk");
    EXPECT_FALSE(h.kestrune->workshopMissing);
    EXPECT_EQ(h.kestrune->freeplayIndex, 0);
    EXPECT_EQ(testing_support::readFile("kestrune_settings.cfg"),
              testing_support::onDisk("0\n1 1 1\n0 2 0\ntraining 2 D4\ntraining_name 2 Four\nworkshop 0 Here.upk\n"));

    // The next match loads what was moved to, and the training list wraps.
    h.host.runFunction(sim::kMatchEnded);
    const std::vector<std::string> lines = h.take();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "cmd: load_training D4");
    EXPECT_EQ(lines[4], "cmd: load_freeplay Underwater_P");
    EXPECT_EQ(h.kestrune->trainingIndex, 0);
    EXPECT_EQ(h.kestrune->freeplayIndex, 1);
}

// A text from a file goes into a log line cut to a bounded length, before
// a UTF-8 character the cut would split.
TEST(MatchEnd, ALogLineCarriesABoundedTextOfAFile)
{
    struct Row {
        const char* what;
        std::string text;
        std::string logged;
    };
    const std::string fits(kLoggedTextBytes, 'p');
    const std::string euros = std::string(kLoggedTextBytes - 4, 'p') + "\xE2\x82\xAC\xE2\x82\xAC";
    const Row rows[] = {
        {"short", "Gone.upk", "Gone.upk"},
        {"exactly the limit", fits, fits},
        {"one byte over", fits + "x", std::string(kLoggedTextBytes - 3, 'p') + "..."},
        // the cut at 509 would split the first euro sign: it goes whole
        {"a character at the cut", euros, std::string(kLoggedTextBytes - 4, 'p') + "..."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(loggedText(row.text), row.logged);
        EXPECT_LE(loggedText(row.text).size(), kLoggedTextBytes);
    }
}

// A hand-edited settings file with an identity line of megabytes: the line
// is not taken (no code or path is that long), the index chooses, the file
// is kept as it is, and no log line at a match end carries more than a
// bounded part of any text from a file.
TEST(MatchEnd, AFloodInTheSettingsFileNeverFloodsTheLog)
{
    ScratchDir dir;
    testing_support::writeFile("training_maps.txt", "A1,One\n");
    testing_support::writeFile("mods/Here.upk", "");
    const std::string flood = "0\n0 1 1\n0 0 0\ntraining 0 " + std::string(10 << 20, 'A') + "\nworkshop 0 " +
                              std::string(10 << 20, 'W') + ".upk\n";
    testing_support::writeFile("kestrune_settings.cfg", flood);
    const auto matchEndLines = [&dir] {
        PluginHarness h;
        h.host.registerCvar(0, "kestrune_mods_folder", (dir.path() / "mods").string(), "", false, 0.0f, false, 0.0f);
        h.load();
        h.console("kestrune_enabled 1");
        h.take();
        h.host.runFunction(sim::kMatchEnded);
        return h.take();
    };
    const std::vector<std::string> lines = matchEndLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "cmd: load_training A1");
    for (const std::string& line : lines)
        EXPECT_LE(line.size(), 1024u) << line.substr(0, 100);
    EXPECT_TRUE(testing_support::readFile("kestrune_settings.cfg") == flood) << "kept as it is";

    // A path that can be one, of no map there: its line is cut.
    const std::string missing(20000, 'M');
    testing_support::writeFile("kestrune_settings.cfg", "0\n0 0 1\n0 0 0\nworkshop 0 " + missing + ".upk\n");
    EXPECT_EQ(matchEndLines(),
              std::vector<std::string>{"log: Chosen workshop map is missing: " + loggedText(missing + ".upk")});
}

}  // namespace
