// The built-in freeplay catalogue. A stored freeplay index is a position in
// it, so its order and exact strings are part of every user's settings.
#include "maps/catalogue.h"
#include "maps/map_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

TEST(Catalogue, BuiltAtModuleLoad)
{
    ASSERT_EQ(freeplayMaps.size(), 74u);
    const MapList fresh = makeFreeplayMaps();
    ASSERT_EQ(fresh.size(), freeplayMaps.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_EQ(fresh[i].loadArg, freeplayMaps[i].loadArg) << "row " << i;
        EXPECT_EQ(fresh[i].label, freeplayMaps[i].label) << "row " << i;
    }
}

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
        EXPECT_EQ(freeplayMaps.at(row.at).loadArg, row.loadArg);
        EXPECT_EQ(freeplayMaps.at(row.at).label, row.label);
    }
}

TEST(Catalogue, NoTwoRowsShareALabelOrAPackageNameEvenIgnoringCase)
{
    std::set<std::string> labels, args;
    for (const MapChoice& row : freeplayMaps) {
        EXPECT_TRUE(labels.insert(row.label).second) << row.label;
        EXPECT_TRUE(args.insert(lower(row.loadArg)).second) << row.loadArg;
        EXPECT_FALSE(row.loadArg.empty());
    }
}

}  // namespace
