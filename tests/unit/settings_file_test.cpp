// The settings file: what loading a given file does to the plugin object,
// and what saving writes.
#include "fixture.h"

#include "maps/settings_file.h"

#include <climits>
#include <optional>
#include <ostream>

using testing_support::readFile;
using testing_support::ScratchDir;
using testing_support::writeFile;

using testing_support::onDisk;

namespace {

// The fields of the plugin object that the settings file can touch.
struct Fields {
    bool requeue, loadFreeplay, loadTraining, loadWorkshop;
    std::int32_t freeplayIndex, trainingIndex, workshopIndex;
    bool stayInLobbyOnWin;
    bool operator==(const Fields&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Fields& f)
{
    return out << "{requeue " << f.requeue << ", freeplay " << f.loadFreeplay << ", training "
               << f.loadTraining << ", workshop " << f.loadWorkshop << ", indexes "
               << f.freeplayIndex << " " << f.trainingIndex << " " << f.workshopIndex
               << ", stayInLobbyOnWin " << f.stayInLobbyOnWin << "}";
}

Fields fieldsOf(const Kestrune& k)
{
    return {k.requeue,       k.loadFreeplay,  k.loadTraining,  k.loadWorkshop,
            k.freeplayIndex, k.trainingIndex, k.workshopIndex, k.stayInLobbyOnWin};
}

void setFields(Kestrune& k, const Fields& f)
{
    k.requeue = f.requeue;
    k.loadFreeplay = f.loadFreeplay;
    k.loadTraining = f.loadTraining;
    k.loadWorkshop = f.loadWorkshop;
    k.freeplayIndex = f.freeplayIndex;
    k.trainingIndex = f.trainingIndex;
    k.workshopIndex = f.workshopIndex;
    k.stayInLobbyOnWin = f.stayInLobbyOnWin;
}

// Before each load every flag is on and the indexes are 11, 22, 33, so a
// field the file does not reach shows as kept.
constexpr Fields kBefore{true, true, true, true, 11, 22, 33, true};

TEST(SettingsFile, LoadTable)
{
    struct Row {
        const char* what;
        std::optional<std::string> file;  // nullopt: no file at all
        Fields after;
    };
    const Row rows[] = {
        // Nothing opened, nothing changes: not even the lobby option.
        {"no file", std::nullopt, kBefore},
        // Every flag read from a missing token is off; indexes keep their values.
        {"empty file", "", {false, false, false, false, 11, 22, 33, false}},
        {"only the first line", "1\n", {true, false, false, false, 11, 22, 33, false}},
        {"the standard layout", "1\n0 1 0\n5 2 0\n", {true, false, true, false, 5, 2, 0, false}},
        {"written on Windows", "1\r\n0 1 0\r\n5 2 0\r\n", {true, false, true, false, 5, 2, 0, false}},
        // Line structure means nothing to the reader.
        {"one line, tabs, blank lines, no line end", "1\t0\n\n\n1 0\t\t5 2\v\f0",
         {true, false, true, false, 5, 2, 0, false}},
        {"any non-zero integer is a true flag", "2\n-1 0 -7\n0 0 0\n",
         {true, true, false, true, 0, 0, 0, false}},
        // A letter ends reading: its own target gets 0, later ones are never read.
        {"letter as token 3", "1\n1 x 1\n5 2 0\n", {true, true, false, false, 11, 22, 33, false}},
        {"letter as token 6", "0\n0 0 1\n4 z 9\n", {false, false, false, true, 4, 0, 33, false}},
        {"lone sign as token 5", "0\n1 0 0\n- 3 3\n", {false, true, false, false, 0, 22, 33, false}},
        {"dot as token 5", "0\n1 0 0\n.5 3 3\n", {false, true, false, false, 0, 22, 33, false}},
        // The number stops before the letter, which is then the next token.
        {"number running into a letter", "1\n0 0 1\n12abc 3 4\n",
         {true, false, false, true, 12, 0, 33, false}},
        {"the 32-bit limits themselves", "0 0 0 0 -2147483648 2147483647 -7",
         {false, false, false, false, INT_MIN, INT_MAX, -7, false}},
        // Out of range clamps its own target and stops.
        {"index above the range", "0 0 0 0 2147483648 5 6",
         {false, false, false, false, INT_MAX, 22, 33, false}},
        {"index below the range", "0 0 0 0 -99999999999999999999999 5 6",
         {false, false, false, false, INT_MIN, 22, 33, false}},
        {"flag out of range is true, and the rest is unread", "99999999999 1 1 1 1 1 1",
         {true, false, false, false, 11, 22, 33, false}},
        // the same for each map-type flag: each is read as 32 bits, clamped, and stops
        {"token 2 out of range", "0 99999999999 1 1 5 6 7", {false, true, false, false, 11, 22, 33, false}},
        {"token 3 out of range", "0 0 99999999999 1 5 6 7", {false, false, true, false, 11, 22, 33, false}},
        {"token 4 out of range", "0 0 0 99999999999 5 6 7", {false, false, false, true, 11, 22, 33, false}},
        {"file ends after token 5", "1 1 1 1 8", {true, true, true, true, 8, 22, 33, false}},
        {"sign, leading zeros, minus zero", "0 0 0 0 +5 -0 007", {false, false, false, false, 5, 0, 7, false}},
        {"tokens after the seventh are ignored", "0 0 0 1 1 2 3 4 junk",
         {false, false, false, true, 1, 2, 3, false}},
        // An editor's byte-order mark is not whitespace: nothing is a number.
        {"byte-order mark", "\xEF\xBB\xBF" "1 1 1 1 1 1 1", {false, false, false, false, 11, 22, 33, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        if (row.file)
            writeFile(kSettingsFileName, *row.file);
        Kestrune k;
        setFields(k, kBefore);
        k.enabled = true;
        k.loadSettings();
        EXPECT_EQ(fieldsOf(k), row.after);
        EXPECT_TRUE(k.enabled) << "the file has no say in the master switch";
    }
}

TEST(SettingsFile, SaveWritesThreeLinesAndReadsBack)
{
    struct Row {
        const char* what;
        Fields saved;
        const char* text;  // with line feeds; CRLF on Windows
    };
    const Row rows[] = {
        // 17 bytes on Windows: 31 0D 0A 30 20 31 20 30 0D 0A 35 20 32 20 30 0D 0A.
        {"requeue, training, indexes 5 2 0", {true, false, true, false, 5, 2, 0, false}, "1\n0 1 0\n5 2 0\n"},
        {"workshop with indexes 3 0 7", {true, false, false, true, 3, 0, 7, false}, "1\n0 0 1\n3 0 7\n"},
        {"negative and extreme indexes", {false, true, true, true, INT_MIN, INT_MAX, -7, false},
         "0\n1 1 1\n-2147483648 2147483647 -7\n"},
        // The lobby option is never stored; loading turns it off.
        {"lobby option ticked", {false, false, false, false, 0, 0, 0, true}, "0\n0 0 0\n0 0 0\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        writeFile(kSettingsFileName, "an older, longer file that the save must replace entirely\n");
        Kestrune saver;
        setFields(saver, row.saved);
        saver.saveSettings();
        EXPECT_EQ(readFile(kSettingsFileName), onDisk(row.text));

        Kestrune loader;
        setFields(loader, kBefore);
        loader.loadSettings();
        Fields back = row.saved;
        back.stayInLobbyOnWin = false;
        EXPECT_EQ(fieldsOf(loader), back);

        // The temporary file went into the rename: nothing else is left.
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
            ++entries;
        EXPECT_EQ(entries, 1);
    }
}

// The identity lines after the seven integers: which of them count, and
// what a line must hold to count at all.
TEST(SettingsFile, IdentityLinesThatCount)
{
    struct Row {
        const char* what;
        std::string lines;  // after "0\n0 1 1\n0 1 0\n"
        StoredChoice training, workshop;
    };
    const StoredChoice none{};
    const Row rows[] = {
        {"one of each", "training 1 B2\nworkshop 0 a/Arena.upk\n", {true, 1, "B2"}, {true, 0, "a/Arena.upk"}},
        // of two lines for one list, the first counts
        {"two workshop lines", "workshop 0 a/First.upk\nworkshop 0 b/Second.upk\n", none, {true, 0, "a/First.upk"}},
        {"two training lines", "training 1 B2\ntraining 1 C3\n", {true, 1, "B2"}, none},
        {"two of each, interleaved", "workshop 3 one.upk\ntraining 1 B2\nworkshop 4 two.upk\ntraining 2 C3\n",
         {true, 1, "B2"}, {true, 3, "one.upk"}},
        // a control byte cuts or hides what the line names: DEL as much as the others
        {"DEL in a code", "training 1 B2\x7f\n", none, none},
        {"DEL in a path", "workshop 0 a\x7f/Arena.upk\n", none, none},
        {"DEL alone", "training 1 \x7f\n", none, none},
        {"a line passed over, the next counts", "workshop 0 a\x7f.upk\nworkshop 0 b.upk\n", none, {true, 0, "b.upk"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StoredSettings values;
        parseSettings("0\n0 1 1\n0 1 0\n" + row.lines, values);
        // As "INDEX IDENTITY", or "none", so that a failure shows both.
        const auto shown = [](const StoredChoice& c) {
            return c.stored ? std::to_string(c.index) + " " + c.identity : std::string("none");
        };
        EXPECT_EQ(shown(values.training), shown(row.training));
        EXPECT_EQ(shown(values.workshop), shown(row.workshop));
    }
}

// A save that cannot happen leaves the file as it was and reports it.
TEST(SettingsFile, SaveIntoMissingFolderFails)
{
    ScratchDir dir;
    EXPECT_FALSE(writeSettingsFile(dir.path() / "no-such-folder" / kSettingsFileName, StoredSettings{}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "no-such-folder"));
}

}  // namespace
