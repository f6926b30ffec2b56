// Win tracking: the stat ticker sets playerWon for a "Win" of the local
// player, and the ready-to-start event clears it.
#include "fixture.h"

using testing_support::PluginHarness;
using testing_support::ScratchDir;

namespace {

using Lines = std::vector<std::string>;

struct Case {
    const char* what;
    bool wonBefore;
    bool localPresent;
    const char* event;   // "stat" or "start"
    const char* name;    // stat event name
    const char* player;  // receiver
    bool wonAfter;
    Lines logged;
};

const Case kCases[] = {
    // the local player's win sets the flag
    {"local win", false, true, "stat", "Win", "local", true, {"log: PLAYER WON"}},
    // a second win logs again and keeps the flag
    {"second local win", true, true, "stat", "Win", "local", true, {"log: PLAYER WON"}},
    // a team mate's win is not ours
    {"team mate win", false, true, "stat", "Win", "teammate", false, {}},
    {"team mate win keeps ours", true, true, "stat", "Win", "teammate", true, {}},
    // the name must be exactly "Win"
    {"lower case", false, true, "stat", "win", "local", false, {}},
    {"upper case", false, true, "stat", "WIN", "local", false, {}},
    {"longer name", false, true, "stat", "Winner", "local", false, {}},
    {"prefix only", false, true, "stat", "Wi", "local", false, {}},
    {"another stat", false, true, "stat", "Goal", "local", false, {}},
    // no local player controller: nothing happens
    {"no local player", false, false, "stat", "Win", "local", false, {}},
    // ready-to-start clears the flag and always logs
    {"start after win", true, true, "start", "", "", false, {"log: new match is about to start!"}},
    {"start without win", false, true, "start", "", "", false, {"log: new match is about to start!"}},
};

TEST(WinTracking, StateTable)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        PluginHarness h;
        h.load();
        h.kestrune->playerWon = c.wonBefore;
        h.host.setLocalPlayerPresent(c.localPresent);
        h.take();
        if (std::string(c.event) == "stat")
            h.host.announceStat(c.name, c.player);
        else
            h.host.runFunction(sim::kReadyToStart);
        EXPECT_EQ(h.kestrune->playerWon, c.wonAfter);
        EXPECT_EQ(h.take(), c.logged);
    }
}

TEST(WinTracking, WorksWhileSwitchedOff)
{
    ScratchDir dir;
    PluginHarness h;
    h.load();
    ASSERT_FALSE(h.kestrune->enabled);
    h.take();
    h.host.announceStat("Win", "local");
    EXPECT_TRUE(h.kestrune->playerWon);
    EXPECT_EQ(h.take(), Lines{"log: PLAYER WON"});
}

TEST(WinTracking, BlocksTheHostDoesNotKnowAreIgnored)
{
    ScratchDir dir;
    PluginHarness h;
    h.load();
    h.take();
    // A stat-ticker run whose block holds no known objects (all zero), and
    // one whose words point at memory that is no game object.
    h.host.runFunction(sim::kStatTicker);
    std::uint64_t junk = 0;
    std::uint64_t block[3] = {reinterpret_cast<std::uintptr_t>(&junk), 0,
                              reinterpret_cast<std::uintptr_t>(&junk)};
    h.kestrune->onStatTickerMessage(block);
    EXPECT_FALSE(h.kestrune->playerWon);
    EXPECT_TRUE(h.take().empty());
}

}  // namespace
