// What the settings page draws after a row whose label another row has too:
// the pack's code, or the fewest trailing folder names of the map's path.
#include "maps/row_tails.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rows of a list as (load argument, label); for workshop maps the load
// argument here is the path below the mods folder itself.
struct Case {
    const char* what;
    std::vector<MapChoice> rows;
    std::vector<std::string> tails;
};

MapList listOf(const std::vector<MapChoice>& rows) { return MapList(rows.begin(), rows.end()); }

TEST(RowTails, WorkshopMapsShowTheFewestFolderNamesThatTellThemApart)
{
    const Case cases[] = {
        {"labels of their own show nothing",
         {{"a/Arena.upk", "Arena"}, {"b/Course.upk", "Course"}},
         {"", ""}},
        {"one folder each",
         {{"1234567/Course.upk", "Course"}, {"2345678/Course.upk", "Course"}},
         {"1234567", "2345678"}},
        {"same last folder: two names",
         {{"x/Maps/Course.upk", "Course"}, {"y/Maps/Course.upk", "Course"}},
         {"x/Maps", "y/Maps"}},
        {"each row as few names as it needs",
         {{"x/Maps/Course.upk", "Course"}, {"y/Maps/Course.upk", "Course"}, {"z/Other/Course.upk", "Course"}},
         {"x/Maps", "y/Maps", "Other"}},
        {"directly in the mods folder",
         {{"Course.upk", "Course"}, {"a/Course.upk", "Course"}},
         {".", "a"}},
        {"one folder the end of another: the shorter shows whole",
         {{"a/b/Course.upk", "Course"}, {"b/Course.upk", "Course"}},
         {"a/b", "b"}},
        {"only rows of the same label count",
         {{"x/Maps/Course.upk", "Course"}, {"y/Maps/Course.upk", "Course"}, {"x/Other/Arena.upk", "Arena"},
          {"y/Maps/Arena.upk", "Arena"}},
         {"x/Maps", "y/Maps", "Other", "Maps"}},
        {"labels differing only in case are their own",
         {{"a/Course.upk", "Course"}, {"b/course.upk", "course"}},
         {"", ""}},
        {"three of one label, in walk order",
         {{"c/Course.upk", "Course"}, {"a/Course.upk", "Course"}, {"b/Course.upk", "Course"}},
         {"c", "a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MapList rows = listOf(c.rows);
        EXPECT_EQ(folderTails(rows, [](const MapChoice& row) { return row.loadArg; }), c.tails);
    }
}

TEST(RowTails, PacksOfOneNameShowTheirCodes)
{
    const Case cases[] = {
        {"names of their own show nothing", {{"A1", "Dribbles"}, {"B2", "Aerials"}}, {"", ""}},
        {"the same name twice", {{"A1", "Dribbles"}, {"B2", "Aerials"}, {"C3", "Dribbles"}}, {"A1", "", "C3"}},
        {"the same pack twice shows the same code", {{"A1", "Dribbles"}, {"A1", "Dribbles"}}, {"A1", "A1"}},
        {"an empty list", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(packTails(listOf(c.rows)), c.tails);
    }
}

// The path is asked for only where a tail is needed: a long list of maps of
// their own names does not turn every row's path into text.
TEST(RowTails, OnlyRowsOfSharedLabelsAreAskedForTheirPath)
{
    MapList rows;
    for (int i = 0; i < 1000; ++i)
        rows.push_back({std::to_string(i) + "/Map" + std::to_string(i) + ".upk", "Map" + std::to_string(i)});
    rows.push_back({"x/Map7.upk", "Map7"});
    int asked = 0;
    const std::vector<std::string> tails = folderTails(rows, [&asked](const MapChoice& row) {
        ++asked;
        return row.loadArg;
    });
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(tails[7], "7");
    EXPECT_EQ(tails[1000], "x");
}

}  // namespace
