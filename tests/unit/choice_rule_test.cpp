// Which row a chosen map is: the settings file's identity lines as they lie
// on disk, the file's index, and the identities (and names) of the list's
// rows, through the file's reader and the rule, as a load takes them.
#include "maps/choice_rule.h"
#include "maps/settings_file.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace std::string_view_literals;

namespace {

struct Row {
    const char* what;
    std::string_view lines;  // the identity lines of the settings file, as bytes; "" for none
    bool workshop;           // the workshop line counts, else the training one
    std::int32_t settingsIndex;
    std::vector<std::string> rows;  // each row's identity, "" for none
    ResolvedChoice want;
};

const Row kRows[] = {
    // a file from before the identity lines: the index holds, as it always
    // has, and the row there is the choice from now on
    {"no identity line", "", false, 1, {"A1", "B2", "C3"}, {1, "B2", false}},
    {"no identity line, index outside", "", false, 5, {"A1", "B2"}, {5, "", false}},
    {"no identity line, negative index", "", false, -1, {"A1"}, {-1, "", false}},
    // the row at the index is still the one chosen
    {"row at index matches", "training 1 B2\n", false, 1, {"A1", "B2", "C3"}, {1, "B2", false}},
    // a line added before it: the choice follows the pack
    {"identity moved", "training 1 B2\n", false, 1, {"Z9", "A1", "B2", "C3"}, {2, "B2", false}},
    // gone from the list: missing, and the index is left as it was
    {"identity missing", "training 1 B2\n", false, 1, {"A1", "C3"}, {1, "B2", true}},
    {"identity missing, empty list", "training 0 B2\n", false, 0, {}, {0, "B2", true}},
    // an older version or a hand edit moved the file's index: that index
    // holds, and the row there is the choice
    {"settings index changed elsewhere", "training 1 B2\n", false, 2, {"A1", "B2", "C3"}, {2, "C3", false}},
    {"settings index changed to outside", "training 1 B2\n", false, 7, {"A1", "B2", "C3"}, {7, "", false}},
    // two equal rows: the one at the index (the one clicked) stays chosen;
    // when neither is at the index, the nearer one, and of two as near, the
    // one above
    {"duplicate rows, the clicked one", "training 2 B2\n", false, 2, {"A1", "B2", "B2"}, {2, "B2", false}},
    {"duplicate rows, neither at index", "training 0 B2\n", false, 0, {"A1", "B2", "B2"}, {1, "B2", false}},
    {"duplicate rows, the nearer below", "training 3 B2\n", false, 3, {"B2", "X", "Y", "Z", "B2"}, {4, "B2", false}},
    {"duplicate rows, as near: the one above", "training 1 B2\n", false, 1, {"B2", "X", "B2"}, {0, "B2", false}},
    // a row with nothing storable to identify it: the index alone counts
    {"row without identity", "", false, 0, {"", "A1"}, {0, "", false}},
    // the file as Windows writes it, and a path with spaces and folders
    {"CR LF line ends", "training 1 B2\r\nworkshop 0 Giant Rings/Giant Rings.upk\r\n", false, 1,
     {"C3", "B2"}, {1, "B2", false}},
    {"workshop path, moved", "training 1 B2\r\nworkshop 0 Giant Rings/Giant Rings.upk\r\n", true, 0,
     {"Alpha.upk", "Giant Rings/Giant Rings.upk"}, {1, "Giant Rings/Giant Rings.upk", false}},
    // lines that do not read as a choice count as no choice
    {"bad index", "training x B2\n", false, 0, {"A1", "B2"}, {0, "A1", false}},
    // "1x" is not index 1: read so, B2 would move the choice off the row at 1
    {"index with trailing characters", "training 1x B2\n", false, 1, {"Z9", "A1", "B2"}, {1, "A1", false}},
    {"no identity on the line", "training 0 \n", false, 0, {"A1", "B2"}, {0, "A1", false}},
    // a NUL would show the code cut, and match nothing: the line is passed over
    {"NUL in the identity", "training 1 B2\0x\n"sv, false, 1, {"Z9", "A1", "B2"}, {1, "A1", false}},
    {"control byte in the identity", "training 1 B2\x1b\n", false, 1, {"Z9", "A1", "B2"}, {1, "A1", false}},
    {"first of two lines counts", "training 1 B2\ntraining 1 A1\n", false, 1, {"B2", "A1"}, {0, "B2", false}},
    {"first valid line counts", "training 1x A1\ntraining 1 B2\n", false, 1, {"A1", "Z9", "B2"}, {2, "B2", false}},
};

TEST(ChoiceRule, ResolvesAtLoad)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        StoredSettings stored;
        parseSettings(row.lines, stored);
        const StoredChoice& line = row.workshop ? stored.workshop : stored.training;
        const std::vector<std::string>& rows = row.rows;
        const ResolvedChoice got = resolveChoice(row.settingsIndex, identityAtLoad(line, row.settingsIndex),
                                                 rows.size(), [&rows](std::size_t i) { return rows[i]; });
        EXPECT_EQ(got.index, row.want.index);
        EXPECT_EQ(got.identity, row.want.identity);
        EXPECT_EQ(got.missing, row.want.missing);
    }
}

// While the plugin runs it knows the chosen pack's name too: among rows with
// the chosen code, the one with that name wins over a nearer one.
TEST(ChoiceRule, TheSameNameWinsThenTheNearest)
{
    struct NamedRow {
        const char* what;
        std::int32_t index;
        std::vector<MapChoice> rows;  // code, name
        std::int32_t want;
    };
    const NamedRow cases[] = {
        // "A second" chosen at 2, then a line added by hand at the top: 1 and
        // 3 are as near to 2, and the name tells them apart
        {"line added above two equal codes", 2,
         {{"N1", "New"}, {"A1", "A first"}, {"B2", "Pack B"}, {"A1", "A second"}}, 3},
        // the row at the index has the code but another name
        {"same name elsewhere beats the row at the index", 0, {{"A1", "A first"}, {"A1", "A second"}}, 1},
        // renamed by hand: no row has the name, the nearest with the code holds
        {"no row has the name", 2, {{"A1", "x"}, {"B2", "y"}, {"A1", "z"}}, 2},
        // two with the name: the nearer
        {"two with the name", 4, {{"A1", "A second"}, {"A1", "A first"}, {"A1", "A second"}, {"B2", "B"}}, 2},
    };
    for (const NamedRow& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<MapChoice>& rows = c.rows;
        const ResolvedChoice got = resolveChoice(
            c.index, "A1", rows.size(), [&rows](std::size_t i) { return rows[i].loadArg; },
            [&rows](std::size_t i) { return rows[i].label == "A second"; });
        EXPECT_EQ(got, (ResolvedChoice{c.want, "A1", false}));
    }
}

// What identifies a pack, and the name kept beside it, as a hand-edited
// file leaves them: blanks at the end count for nothing, and what is longer
// than a code (or a name) can be identifies nothing.
TEST(ChoiceRule, APacksIdentityAndNameForgiveBlanksAndRefuseAFlood)
{
    EXPECT_EQ(trainingIdentity({"B2 \t", "x"}), "B2");
    EXPECT_EQ(trainingIdentity({std::string(kLongestTrainingCode, 'C'), "x"}), std::string(kLongestTrainingCode, 'C'));
    EXPECT_EQ(trainingIdentity({std::string(kLongestTrainingCode + 1, 'C'), "x"}), "");
    EXPECT_EQ(trainingIdentity({"  ", "x"}), "");
    EXPECT_EQ(storedTrainingName("Pack B  "), "Pack B");
    EXPECT_EQ(storedTrainingName(std::string(kLongestStoredName + 1, 'n')), "");
    EXPECT_TRUE(sameTrainingName("Pack B\t", "Pack B"));
    EXPECT_FALSE(sameTrainingName(" Pack B", "Pack B"));
}

// How many rows the rule chooses among: only one leaves no doubt which row
// the choice is, whatever lines were added or removed around it.
TEST(ChoiceRule, OnlyOneRowToChooseAmongLeavesNoDoubt)
{
    struct Case {
        const char* what;
        std::vector<MapChoice> rows;  // code, name
        std::size_t want;
    };
    const Case cases[] = {
        {"the one row of its code", {{"Z9", "Top"}, {"A1", "A second"}, {"B2", "B"}}, 1},
        {"one of the name among others of the code", {{"A1", "A first"}, {"A1", "A second"}}, 1},
        // two as equal as rows can be: a guess
        {"two of the code and name", {{"A1", "A second"}, {"B2", "B"}, {"A1", "A second"}}, 2},
        // renamed by hand: the code alone, and it must be alone
        {"no row of the name, one of the code", {{"A1", "x"}, {"B2", "y"}}, 1},
        {"no row of the name, two of the code", {{"A1", "x"}, {"A1", "z"}}, 2},
        {"gone", {{"B2", "y"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<MapChoice>& rows = c.rows;
        EXPECT_EQ(rowsChosenAmong("A1", rows.size(), [&rows](std::size_t i) { return rows[i].loadArg; },
                                  [&rows](std::size_t i) { return rows[i].label == "A second"; }),
                  c.want);
    }
}

}  // namespace
