// The built-in freeplay catalogue. A stored freeplay index is a position in
// it, so its order and exact strings are part of every user's settings.
#include "maps/catalogue.h"
#include "maps/map_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>

namespace {

// Gives an ASCII-style folded copy for comparing package names without regard to case. The string
// is taken by value, so the transform writes over its own copy and the catalogue row passed in
// keeps its exact spelling.
std::string lower(std::string s)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Nothing here fills freeplayMaps first, so the test passes only if the global list is already
// built when it runs. Comparing it with a fresh makeFreeplayMaps() also shows that the shared list
// still holds what the builder gives.
TEST(Catalogue, BuiltAtModuleLoad)
{
    // The count is written out, so adding or removing a row has to be acknowledged here as well as
    // in the table of the next test.
    ASSERT_EQ(freeplayMaps.size(), 74u);
    const MapList fresh = makeFreeplayMaps();
    // ASSERT rather than EXPECT: a length mismatch ends the test before the loop can index past
    // the shorter list.
    ASSERT_EQ(fresh.size(), freeplayMaps.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_EQ(fresh[i].loadArg, freeplayMaps[i].loadArg) << "row " << i;
        EXPECT_EQ(fresh[i].label, freeplayMaps[i].label) << "row " << i;
    }
}

// Every row, as players' settings files and the game know it: a stored index
// means the row at that place, and the load command sends the package name
// exactly as the game spells it.
TEST(Catalogue, EveryRowAtItsPlaceWithItsExactNames)
{
    // Position is the meaning here, and the trailing numbers mark every tenth row. A row inserted
    // before "farm_p" would push it from 20 to 21, and a stored 20 would then select the newcomer;
    // a row appended after 73 moves nothing.
    const MapChoice rows[] = {
        {"Underwater_P", "AquaDome"},  // 0
        {"Underwater_GRS_P", "AquaDome (Salty Shallows)"},
        {"Park_P", "Beckwith Park"},
        {"Park_Night_P", "Beckwith Park (Midnight)"},
        {"Park_Snowy_P", "Beckwith Park (Snowy)"},
        {"Park_Rainy_P", "Beckwith Park (Stormy)"},
        {"mall_day_p", "Boostfield Mall"},
        {"cs_p", "Champions Field"},
        {"cs_day_p", "Champions Field (Day)"},
        {"outlaw_p", "Deadeye Canyon"},
        {"Outlaw_Oasis_P", "Deadeye Canyon (Oasis)"},  // 10
        {"Stadium_P", "DFH Stadium"},
        {"Stadium_Race_Day_p", "DFH Stadium (Circuit)"},
        {"stadium_day_p", "DFH Stadium (Day)"},
        {"Stadium_Winter_P", "DFH Stadium (Snowy)"},
        {"Stadium_Foggy_P", "DFH Stadium (Stormy)"},
        {"STADIUM_10A_P", "DFH Stadium (10th Anniversary)"},
        {"woods_p", "Drift Woods"},
        {"Woods_Night_P", "Drift Woods (Night)"},
        {"FF_Dusk_P", "Estadio Vida"},
        {"farm_p", "Farmstead"},  // 20
        {"Farm_Night_P", "Farmstead (Night)"},
        {"Farm_HW_P", "Farmstead (Spooky)"},
        {"Farm_GRS_P", "Farmstead (Pitched)"},
        {"CHN_Stadium_P", "Forbidden Temple"},
        {"CHN_Stadium_Day_P", "Forbidden Temple (Day)"},
        {"FNI_Stadium_P", "Forbidden Temple (Fire & Ice)"},
        {"UF_Day_P", "Futura Garden"},
        {"EuroStadium_P", "Mannfield"},
        {"EuroStadium_Dusk_P", "Mannfield (Dusk)"},
        {"EuroStadium_Night_P", "Mannfield (Night)"},  // 30
        {"eurostadium_snownight_p", "Mannfield (Snowy)"},
        {"EuroStadium_Rainy_P", "Mannfield (Stormy)"},
        {"NeoTokyo_Standard_P", "Neo Tokyo"},
        {"NeoTokyo_Toon_p", "Neo Tokyo (Comic)"},
        {"NeoTokyo_Hax_P", "Neo Tokyo (Hacked)"},
        {"NeoTokyo_Arcade_P", "Neo Tokyo (Arcade)"},
        {"music_p", "Neon Fields"},
        {"beach_P", "Salty Shores"},
        {"beach_night_p", "Salty Shores (Night)"},
        {"Beach_Night_GRS_P", "Salty Shores (Salty Fest)"},  // 40
        {"street_p", "Sovereign Heights"},
        {"arc_standard_p", "Starbase ARC"},
        {"ARC_Darc_P", "Starbase ARC (Aftermath)"},
        {"TrainStation_P", "Urban Central"},
        {"TrainStation_Dawn_P", "Urban Central (Dawn)"},
        {"TrainStation_Night_P", "Urban Central (Night)"},
        {"UtopiaStadium_P", "Utopia Coliseum"},
        {"UtopiaStadium_Dusk_P", "Utopia Coliseum (Dusk)"},
        {"UtopiaStadium_Lux_P", "Utopia Coliseum (Gilded)"},
        {"UtopiaStadium_Snow_P", "Utopia Coliseum (Snowy)"},  // 50
        {"wasteland_s_p", "Wasteland"},
        {"wasteland_Night_S_P", "Wasteland (Night)"},
        {"Wasteland_GRS_P", "Wasteland (Pitched)"},
        {"ARC_P", "ARCtagon"},
        {"Wasteland_P", "Badlands"},
        {"Wasteland_Night_P", "Badlands (Night)"},
        {"NeoTokyo_P", "Tokyo Underpass"},
        {"throwbackstadium_P", "Throwback Stadium"},
        {"Labs_PillarHeat_P", "Barricade"},
        {"Labs_Basin_P", "Basin"},  // 60
        {"Labs_PillarWings_P", "Colossus"},
        {"Labs_Corridor_P", "Corridor"},
        {"Labs_Cosmic_V4_P", "Cosmic"},
        {"Labs_DoubleGoal_V2_P", "Double Goal"},
        {"Labs_Galleon_P", "Galleon"},
        {"Labs_Galleon_Mast_P", "Galleon Retro"},
        {"Labs_PillarGlass_P", "Hourglass"},
        {"Labs_Holyfield_P", "Loophole"},
        {"Labs_Holyfield_Space_P", "Force Field"},
        {"Labs_Octagon_02_P", "Octagon"},  // 70
        {"Labs_CirclePillars_P", "Pillars"},
        {"Labs_Underpass_P", "Underpass"},
        {"Labs_Utopia_P", "Utopia Retro"},
    };
    // The sizes must agree before the lists are walked in step; otherwise an extra catalogue row
    // would go unchecked, or a missing one would be read out of range.
    ASSERT_EQ(freeplayMaps.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // Compares the text, case included: "beach_P" and "Beach_P" would count as different.
        EXPECT_EQ(freeplayMaps[i].loadArg, rows[i].loadArg) << "row " << i;
        EXPECT_EQ(freeplayMaps[i].label, rows[i].label) << "row " << i;
    }
}

// Spot checks that carry their own index, so an edit that shifts both the catalogue and the full
// table alike still fails here. For example, a row added to both at the top would leave
// "Underwater_P" at 1, while this table still wants it at 0.
TEST(Catalogue, RowsThatStoredIndicesDependOn)
{
    struct Row {
        std::size_t at;
        const char* loadArg;
        const char* label;
    } rows[] = {
        {0, "Underwater_P", "AquaDome"},                  // the default selection
        {16, "STADIUM_10A_P", "DFH Stadium (10th Anniversary)"},  // all upper case, out of order
        {19, "FF_Dusk_P", "Estadio Vida"},
        {31, "eurostadium_snownight_p", "Mannfield (Snowy)"},  // lower case among mixed
        {51, "wasteland_s_p", "Wasteland"},               // not to be confused with 55
        {55, "Wasteland_P", "Badlands"},
        {57, "NeoTokyo_P", "Tokyo Underpass"},
        {69, "Labs_Holyfield_Space_P", "Force Field"},
        {73, "Labs_Utopia_P", "Utopia Retro"},            // the last row
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.at);
        // No size is asserted in this test, so at() is used: a list that is too short throws
        // std::out_of_range instead of being read past its end.
        EXPECT_EQ(freeplayMaps.at(row.at).loadArg, row.loadArg);
        EXPECT_EQ(freeplayMaps.at(row.at).label, row.label);
    }
}

// Each set remembers what earlier rows used, and insert().second is false when the value is
// already there, so the row reported is the later of the two.
TEST(Catalogue, NoTwoRowsShareALabelOrAPackageNameEvenIgnoringCase)
{
    std::set<std::string> labels, args;
    for (const MapChoice& row : freeplayMaps) {
        EXPECT_TRUE(labels.insert(row.label).second) << row.label;
        // Only package names are folded; labels are compared as spelled. A new "wasteland_p" would
        // collide with "Wasteland_P", while "wasteland_s_p" remains distinct.
        EXPECT_TRUE(args.insert(lower(row.loadArg)).second) << row.loadArg;
        // Uniqueness alone would let a single empty package name through.
        EXPECT_FALSE(row.loadArg.empty());
    }
}

}  // namespace
