// What the settings page draws after a row whose label another row has too:
// the pack's code, or the fewest trailing folder names of the map's path;
// and how a training list's tails follow one edit instead of being made again.
#include "maps/row_tails.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Rows of a list as (load argument, label); for workshop maps the load
// argument here is the path below the mods folder itself.
struct Case {
    const char* what;
    std::vector<MapChoice> rows;
    std::vector<std::string> tails;  // "..." first: only the end, cut
};

MapList listOf(const std::vector<MapChoice>& rows) { return MapList(rows.begin(), rows.end()); }

std::vector<std::string> shown(const std::vector<RowTail>& tails)
{
    std::vector<std::string> out;
    for (const RowTail& tail : tails)
        out.push_back((tail.cut ? "..." : "") + std::string(tail.text));
    return out;
}

std::vector<RowTail> folderTailsOf(const MapList& rows)
{
    return folderTails(rows, [](const MapChoice& row) { return std::string_view(row.loadArg); });
}

TEST(RowTails, WorkshopMapsShowTheFewestFolderNamesThatTellThemApart)
{
    const std::string name70(70, 'n');  // a folder name longer than a tail is drawn
    std::vector<Case> cases = {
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
        // a name that ends another is not the same name
        {"a name ending another's",
         {{"xb/Course.upk", "Course"}, {"b/Course.upk", "Course"}, {"a/b/Course.upk", "Course"}},
         {"xb", "b", "a/b"}},
        {"names that differ first at their far end",
         {{"p/Maps1/Course.upk", "Course"}, {"p/Maps2/Course.upk", "Course"}},
         {"Maps1", "Maps2"}},
        // what tells them apart is more than is ever drawn: its end
        {"a shared folder name longer than a tail",
         {{"x/" + name70 + "/Course.upk", "Course"}, {"y/" + name70 + "/Course.upk", "Course"}},
         {"..." + name70.substr(6), "..." + name70.substr(6)}},
        {"a telling name longer than a tail",
         {{"p/" + name70 + "/Course.upk", "Course"}, {"p/Maps/Course.upk", "Course"}},
         {"..." + name70.substr(6), "Maps"}},
    };
#if !defined(_WIN32)
    // Cut from the left at a character: a two-byte one across the cut goes.
    // (Windows reads the bytes in its code page, where each may be one.)
    const std::string e = "\xc3\xa9";
    cases.push_back({"cut at a character",
                     {{"x/" + std::string(1, 'z') + e + std::string(63, 'n') + "/Course.upk", "Course"},
                      {"y/Course.upk", "Course"}},
                     {"..." + std::string(63, 'n'), "y"}});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shown(folderTailsOf(listOf(c.rows))), c.tails);
    }
}

// Names part where the platform parts them: a backslash is one more
// character of a name on POSIX, and between names on Windows.
TEST(RowTails, BackslashesPartNamesOnlyOnWindows)
{
    const MapList rows = listOf({{"a\\b/Course.upk", "Course"}, {"c/b/Course.upk", "Course"}});
#if defined(_WIN32)
    const std::vector<std::string> tails = {"a\\b", "c/b"};
#else
    const std::vector<std::string> tails = {"a\\b", "b"};
#endif
    EXPECT_EQ(shown(folderTailsOf(rows)), tails);
}

// One chain of folders, each holding a map of the same name: every folder
// is the end of the one below it, so each shows whole, and the deep ones as
// much of their end as is drawn.
TEST(RowTails, AChainOfFoldersShowsEachWholeOrItsEnd)
{
    MapList rows;
    std::string folder;
    for (int depth = 1; depth <= 200; ++depth) {
        folder += depth == 1 ? "d" : "/d";
        rows.push_back({folder + "/Arena.upk", "Arena"});
    }
    const std::vector<RowTail> tails = folderTailsOf(rows);
    ASSERT_EQ(tails.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("depth " + std::to_string(i + 1));
        const std::string whole = rows[i].loadArg.substr(0, rows[i].loadArg.size() - 10);
        if (whole.size() <= kTailShownBytes + 1)
            EXPECT_EQ(tails[i], (RowTail{whole, false}));
        else
            EXPECT_EQ(tails[i], (RowTail{whole.substr(whole.size() - kTailShownBytes), true}));
    }
}

// The rule as it reads, pair by pair over whole folders: the fewest last
// names no other folder of the label ends in, drawn as its last 64 bytes.
std::string drawnByTheRule(const MapList& rows, std::size_t row)
{
    const auto namesOf = [](const std::string& path) {
        std::vector<std::string> names;  // last first
        std::string folder = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
        while (!folder.empty()) {
            const std::size_t slash = folder.rfind('/');
            names.push_back(folder.substr(slash == std::string::npos ? 0 : slash + 1));
            folder.resize(slash == std::string::npos ? 0 : slash);
        }
        return names;
    };
    const std::vector<std::string> mine = namesOf(rows[row].loadArg);
    std::size_t shared = 0;
    bool alone = true;
    for (std::size_t other = 0; other < rows.size(); ++other) {
        if (other == row || rows[other].label != rows[row].label)
            continue;
        alone = false;
        const std::vector<std::string> theirs = namesOf(rows[other].loadArg);
        std::size_t n = 0;
        while (n < mine.size() && n < theirs.size() && mine[n] == theirs[n])
            ++n;
        shared = std::max(shared, n);
    }
    if (alone)
        return "";
    if (mine.empty())
        return ".";
    std::string tail;
    for (std::size_t i = std::min(shared + 1, mine.size()); i > 0; --i)
        tail += mine[i - 1] + (i > 1 ? "/" : "");
    return tail.size() > kTailShownBytes ? "..." + tail.substr(tail.size() - kTailShownBytes) : tail;
}

// Many small trees of folders of alike and long names: what is drawn is
// what the rule gives, row for row.
TEST(RowTails, FolderTailsDrawWhatTheRuleGives)
{
    const std::string names[] = {"a", "b", "ab", "ba", std::string(30, 'x'), std::string(30, 'x') + "y",
                                 std::string(63, 'z'), std::string(64, 'z')};
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    for (int tree = 0; tree < 300; ++tree) {
        MapList rows;
        const std::uint32_t count = 2 + next(12);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string path;
            for (std::uint32_t depth = next(6); depth > 0; --depth)
                path += names[next(8)] + "/";
            rows.push_back({path + "Course.upk", next(3) == 0 ? "Arena" : "Course"});
        }
        const std::vector<std::string> drawn = shown(folderTailsOf(rows));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::string mine = drawn[i];
            if (mine.size() > kTailShownBytes && mine.rfind("...", 0) != 0)
                mine = "..." + mine.substr(mine.size() - kTailShownBytes);
            SCOPED_TRACE("tree " + std::to_string(tree) + ", " + rows[i].loadArg);
            EXPECT_EQ(mine, drawnByTheRule(rows, i));
        }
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
        EXPECT_EQ(shown(packTails(listOf(c.rows))), c.tails);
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
    const std::vector<RowTail> tails = folderTails(rows, [&asked](const MapChoice& row) {
        ++asked;
        return std::string_view(row.loadArg);
    });
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(tails[7].text, "7");
    EXPECT_EQ(tails[1000].text, "x");
}

//-----------------------------------------------------------------------------
// Following an edit
//-----------------------------------------------------------------------------

bool stored(const MapList&) { return true; }

std::string drawnCode(const RowTail& tail) { return "(" + std::string(tail.text) + ")"; }

std::vector<std::string> drawnOf(const PackTails& tails)
{
    std::vector<std::string> drawn;
    for (std::size_t i = 0; i < tails.size(); ++i)
        drawn.emplace_back(tails.drawn(i));
    return drawn;
}

std::vector<std::string> drawnFromScratch(const MapList& rows)
{
    PackTails tails;
    tails.make(rows, drawnCode);
    return drawnOf(tails);
}

// Each edit of the training list, followed, leaves the tails as they are
// when made from scratch, and draws again only rows whose label it touched.
TEST(RowTails, PackTailsFollowOneEditAsIfMadeAgain)
{
    struct Row {
        const char* what;
        std::function<bool()> edit;
        int mostDrawn;  // how many rows may be drawn again
    };
    const MapList start = listOf({{"A1", "Dribbles"},
                                  {"B2", "Aerials"},
                                  {"C3", "Dribbles"},
                                  {"D4", "Saves"},
                                  {"E5", "Walls"},
                                  {"F6", "Walls"},
                                  {"G7", "Walls"},
                                  {"", "Boost"},
                                  {"I9", "Boost"}});
    EXPECT_EQ(drawnFromScratch(start),
              (std::vector<std::string>{"(A1)", "", "(C3)", "", "(E5)", "(F6)", "(G7)", "", "(I9)"}));
    const Row rows[] = {
        {"two rows swapped", [] { return swapTrainingPacks(0, 1, stored); }, 0},
        {"a row swapped with one of its name", [] { return swapTrainingPacks(0, 2, stored); }, 0},
        {"renamed out of a pair: the other is its own again", [] { return renameTrainingPack(0, "Other", stored); }, 0},
        {"renamed to a name one row has: both told apart", [] { return renameTrainingPack(1, "Saves", stored); }, 2},
        {"renamed within a group of three", [] { return renameTrainingPack(4, "Dribbles", stored); }, 1},
        {"renamed to the name it has", [] { return renameTrainingPack(3, "Saves", stored); }, 0},
        {"added with a name one row has", [] { return addTrainingPack({"H8", "Aerials"}, stored); }, 2},
        {"added with a name of its own", [] { return addTrainingPack({"H8", "Boosts"}, stored); }, 0},
        {"added with an empty code", [] { return addTrainingPack({"", "Saves"}, stored); }, 1},
        {"one of a pair removed", [] { return removeTrainingPack(2, stored); }, 0},
        {"one of three removed", [] { return removeTrainingPack(5, stored); }, 0},
        {"the one with no code of a pair removed", [] { return removeTrainingPack(7, stored); }, 0},
        {"the last row removed", [] { return removeTrainingPack(8, stored); }, 0},
        {"the first row removed", [] { return removeTrainingPack(0, stored); }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        replaceTrainingMaps(start);
        PackTails tails;
        tails.make(trainingMaps, drawnCode);
        ASSERT_TRUE(row.edit());
        const ListEdit* edit = listEdit(mapListsChanged);
        ASSERT_NE(edit, nullptr);
        int made = 0;
        EXPECT_TRUE(tails.follow(trainingMaps, *edit, [&made](const RowTail& tail) {
            ++made;
            return drawnCode(tail);
        }));
        EXPECT_EQ(drawnOf(tails), drawnFromScratch(trainingMaps));
        EXPECT_LE(made, row.mostDrawn);
    }
    // Several edits followed one after another, with the tails' own storage
    // used again.
    replaceTrainingMaps(start);
    PackTails tails;
    tails.make(trainingMaps, drawnCode);
    const std::function<bool()> edits[] = {
        [] { return removeTrainingPack(0, stored); },        [] { return addTrainingPack({"J1", "Walls"}, stored); },
        [] { return renameTrainingPack(2, "Walls", stored); }, [] { return swapTrainingPacks(1, 6, stored); },
        [] { return removeTrainingPack(3, stored); },        [] { return addTrainingPack({"K2", "Dribbles"}, stored); },
    };
    for (const auto& edit : edits) {
        ASSERT_TRUE(edit());
        ASSERT_TRUE(tails.follow(trainingMaps, *listEdit(mapListsChanged), drawnCode));
        EXPECT_EQ(drawnOf(tails), drawnFromScratch(trainingMaps));
    }
    // A list put in place whole is made again, not followed; nor is an edit
    // of another list.
    replaceTrainingMaps(start);
    const std::vector<std::string> before = drawnOf(tails);
    EXPECT_FALSE(tails.follow(trainingMaps, *listEdit(mapListsChanged), drawnCode));
    EXPECT_EQ(drawnOf(tails), before);
    replaceWorkshopMaps({});
    EXPECT_FALSE(tails.follow(trainingMaps, *listEdit(mapListsChanged), drawnCode));
    replaceTrainingMaps({});
}

// Only the last few changes are kept: an older one is no longer known, nor
// is a count that no edit made; and what was the last change of a list.
TEST(RowTails, OnlyTheLastChangesAreKept)
{
    replaceTrainingMaps({{"A1", "Dribbles"}, {"B2", "Dribbles"}});
    const std::uint64_t swapped = (swapTrainingPacks(0, 1, stored), mapListsChanged);
    ASSERT_NE(listEdit(swapped), nullptr);
    EXPECT_EQ(listEdit(swapped)->kind, ListEdit::Kind::swapped);
    EXPECT_EQ(listEdit(swapped)->list, &trainingMaps);
    EXPECT_TRUE(lastChangeOf(trainingMaps, swapped));
    EXPECT_FALSE(lastChangeOf(workshopMaps, swapped));
    replaceWorkshopMaps({});
    EXPECT_TRUE(lastChangeOf(trainingMaps, swapped)) << "a change of another list passes it by";
    swapTrainingPacks(0, 1, stored);
    EXPECT_FALSE(lastChangeOf(trainingMaps, swapped));
    for (std::size_t i = 0; i < kListEditsKept; ++i)
        swapTrainingPacks(0, 1, stored);
    EXPECT_EQ(listEdit(swapped), nullptr);
    const std::uint64_t last = mapListsChanged;
    ++mapListsChanged;
    EXPECT_EQ(listEdit(mapListsChanged), nullptr);
    EXPECT_FALSE(lastChangeOf(trainingMaps, last)) << "a change not kept may have been of any list";
    EXPECT_EQ(listEdit(0), nullptr);
    replaceTrainingMaps({});
}

}  // namespace
