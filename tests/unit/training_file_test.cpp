// The training-pack file: the rows a given file gives, and the rewrite after
// a pack is added.
#include "fixture.h"

#include "maps/map_choice.h"
#include "maps/training_file.h"

#include <optional>
#include <utility>
#include <vector>

using testing_support::readFile;
using testing_support::ScratchDir;
using testing_support::writeFile;

using testing_support::onDisk;

namespace {

// Rows as (code, name) pairs, which GoogleTest compares and prints.
using Rows = std::vector<std::pair<std::string, std::string>>;

Rows rowsOf(const MapList& list)
{
    Rows rows;
    for (const MapChoice& row : list)
        rows.emplace_back(row.loadArg, row.label);
    return rows;
}

using namespace std::string_literals;

TEST(TrainingFile, LoadTable)
{
    struct Row {
        const char* what;
        std::optional<std::string> file;  // nullopt: no file at all
        Rows rows;
    };
    const Row table[] = {
        {"no file", std::nullopt, {}},
        {"empty file", "", {}},
        {"code and name", "A503-264C-A7EB-D282,Ceiling shots\n", {{"A503-264C-A7EB-D282", "Ceiling shots"}}},
        {"further commas belong to the name", "C1,Air, roll, and dribble\n", {{"C1", "Air, roll, and dribble"}}},
        {"empty code, empty name, both empty", ",no code\nno name,\n,\n",
         {{"", "no code"}, {"no name", ""}, {"", ""}}},
        {"nothing is trimmed", " C1 ,\t name \t\n", {{" C1 ", "\t name \t"}}},
        {"empty and comma-less lines are skipped", "C1,one\n\nno comma here\nC2,two\n",
         {{"C1", "one"}, {"C2", "two"}}},
        {"the same line twice", "C1,one\nC1,one\n", {{"C1", "one"}, {"C1", "one"}}},
        {"last line without a line end", "C1,one\nC2,two", {{"C1", "one"}, {"C2", "two"}}},
        {"written on Windows", "C1,one\r\n\r\nC2,two\r\n", {{"C1", "one"}, {"C2", "two"}}},
        // Only a carriage return right before a line feed ends a line.
        {"carriage returns elsewhere stay", "C1,o\rne\nC2,two\r", {{"C1", "o\rne"}, {"C2", "two\r"}}},
        {"byte-order mark stays in the first code", "\xEF\xBB\xBF" "C1,one\n", {{"\xEF\xBB\xBF" "C1", "one"}}},
        // Not the end of the file, as a Windows text-mode read would have it:
        // the rows after it would be lost at the next save.
        {"Ctrl-Z is an ordinary byte", "C1,one\x1a\r\nC2,two\n", {{"C1", "one\x1a"}, {"C2", "two"}}},
        {"bytes pass unchanged", "\xFF\xFE,\xC3\xA9t\xC3\xA9\0x\n"s, {{"\xFF\xFE", "\xC3\xA9t\xC3\xA9\0x"s}}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        if (row.file)
            writeFile(kTrainingFileName, *row.file);
        trainingMaps = {{"stale", "row from an earlier load"}};
        loadTrainingMaps();
        EXPECT_EQ(rowsOf(trainingMaps), row.rows);
    }
    trainingMaps.clear();
}

TEST(TrainingFile, AddingRewritesTheWholeFile)
{
    struct Row {
        const char* what;
        std::optional<std::string> file;  // before the load; nullopt: none
        MapChoice added;
        const char* written;  // with line feeds; CRLF on Windows
        Rows reloaded;
    };
    const Row table[] = {
        {"no file yet: one line", std::nullopt, {"C1", "one"}, "C1,one\n", {{"C1", "one"}}},
        // Skipped lines are gone, line ends are the writer's, order is kept.
        {"malformed lines dropped", "C1,one\r\nno comma\n\nC2,two\nC3,three", {"C4", "four"},
         "C1,one\nC2,two\nC3,three\nC4,four\n", {{"C1", "one"}, {"C2", "two"}, {"C3", "three"}, {"C4", "four"}}},
        // Written as typed; the next load splits at the code's own comma.
        {"code with a comma", std::nullopt, {"C,1", "one"}, "C,1,one\n", {{"C", "1,one"}}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        if (row.file)
            writeFile(kTrainingFileName, *row.file);
        loadTrainingMaps();
        trainingMaps.push_back(row.added);
        saveTrainingMaps();
        EXPECT_EQ(readFile(kTrainingFileName), onDisk(row.written));
        loadTrainingMaps();
        EXPECT_EQ(rowsOf(trainingMaps), row.reloaded);
    }
    trainingMaps.clear();
}

}  // namespace
