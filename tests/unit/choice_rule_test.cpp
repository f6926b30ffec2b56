// Which row a chosen map is at load: the choices file's text as it lies on
// disk, the settings file's index, and the identities of the list's rows,
// through the file's reader and the rule, as a load takes them.
#include "maps/choice_rule.h"
#include "maps/choices_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Row {
    const char* what;
    const char* choicesFile;  // its bytes; "" when there is none
    bool workshop;            // the workshop line counts, else the training one
    std::int32_t settingsIndex;
    std::vector<std::string> rows;  // each row's identity, "" for none
    ResolvedChoice want;
};

const Row kRows[] = {
    // an install from before the choices file: the index holds, as it always
    // has, and the row there is the choice from now on
    {"no choices file", "", false, 1, {"A1", "B2", "C3"}, {1, "B2", false}},
    {"no choices file, index outside", "", false, 5, {"A1", "B2"}, {5, "", false}},
    {"no choices file, negative index", "", false, -1, {"A1"}, {-1, "", false}},
    // the row at the index is still the one chosen
    {"row at index matches", "training 1 B2\n", false, 1, {"A1", "B2", "C3"}, {1, "B2", false}},
    // a line added before it: the choice follows the pack
    {"identity moved", "training 1 B2\n", false, 1, {"Z9", "A1", "B2", "C3"}, {2, "B2", false}},
    // gone from the list: missing, and the index is left as it was
    {"identity missing", "training 1 B2\n", false, 1, {"A1", "C3"}, {1, "B2", true}},
    {"identity missing, empty list", "training 0 B2\n", false, 0, {}, {0, "B2", true}},
    // an older version or a hand edit moved the settings file's index: that
    // index holds, and the row there is the choice
    {"settings index changed elsewhere", "training 1 B2\n", false, 2, {"A1", "B2", "C3"}, {2, "C3", false}},
    {"settings index changed to outside", "training 1 B2\n", false, 7, {"A1", "B2", "C3"}, {7, "", false}},
    // two equal rows: the one at the index (the one clicked) stays chosen;
    // when neither is at the index, the first one
    {"duplicate rows, the clicked one", "training 2 B2\n", false, 2, {"A1", "B2", "B2"}, {2, "B2", false}},
    {"duplicate rows, neither at index", "training 0 B2\n", false, 0, {"A1", "B2", "B2"}, {1, "B2", false}},
    // a row with nothing storable to identify it: the index alone counts
    {"row without identity", "", false, 0, {"", "A1"}, {0, "", false}},
    // the file as Windows writes it, and a path with spaces and folders
    {"CR LF line ends", "training 1 B2\r\nworkshop 0 Giant Rings/Giant Rings.upk\r\n", false, 1,
     {"C3", "B2"}, {1, "B2", false}},
    {"workshop path, moved", "training 1 B2\r\nworkshop 0 Giant Rings/Giant Rings.upk\r\n", true, 0,
     {"Alpha.upk", "Giant Rings/Giant Rings.upk"}, {1, "Giant Rings/Giant Rings.upk", false}},
    // lines that do not read as a choice count as no choice
    {"bad index", "training x B2\n", false, 0, {"A1", "B2"}, {0, "A1", false}},
    {"no identity on the line", "training 0 \n", false, 0, {"A1", "B2"}, {0, "A1", false}},
    {"first of two lines counts", "training 1 B2\ntraining 1 A1\n", false, 1, {"B2", "A1"}, {0, "B2", false}},
};

TEST(ChoiceRule, ResolvesAtLoad)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        const StoredChoices stored = parseChoices(row.choicesFile);
        const StoredChoice& line = row.workshop ? stored.workshop : stored.training;
        const std::vector<std::string>& rows = row.rows;
        const ResolvedChoice got = resolveChoice(row.settingsIndex, identityAtLoad(line, row.settingsIndex),
                                                 rows.size(), [&rows](std::size_t i) { return rows[i]; });
        EXPECT_EQ(got.index, row.want.index);
        EXPECT_EQ(got.identity, row.want.identity);
        EXPECT_EQ(got.missing, row.want.missing);
    }
}

}  // namespace
