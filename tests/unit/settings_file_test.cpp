// The settings file: what loading a given file does to the plugin object,
// and what saving writes.
#include "fixture.h"

#include "maps/settings_file.h"
#include "maps/settings_save_check.h"
#include "maps/training_file.h"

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
        // Notepad's "UTF-8 with BOM": the mark is skipped, and every value reads.
        {"byte-order mark", "\xEF\xBB\xBF" "1 1 1 1 1 1 1", {true, true, true, true, 1, 1, 1, false}},
        {"byte-order mark, CR LF", "\xEF\xBB\xBF" "0\r\n0 1 0\r\n4 5 6\r\n", {false, false, true, false, 4, 5, 6, false}},
        // Only the first: a second one is no number.
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF" "1 1 1 1 1 1 1", {false, false, false, false, 11, 22, 33, false}},
        {"carriage returns alone", "1\r0 1 0\r5 2 0\r", {true, false, true, false, 5, 2, 0, false}},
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

// How a text reads: whether all of it was read as settings (so that a load
// may write it back), and the identity lines it gives.
TEST(SettingsFile, WhatATextSaysAndWhetherItAllRead)
{
    const StoredChoice none{};
    const StoredChoice b2{true, 2, "B2", ""};
    const StoredChoice b2Named{true, 2, "B2", "Pack B"};
    const std::string code31(31, 'C');
    const std::string code32(32, 'C');
    const std::string path(kLongestPathIdentity - 4, 'p');
    struct Row {
        const char* what;
        std::string text;
        bool allRead;
        bool byteOrderMark;
        StoredChoice training;
        StoredChoice workshop = {};
    };
    const Row rows[] = {
        {"as written", "1\n0 1 0\n5 2 0\n", true, false, none},
        {"with every identity line", "1\n0 1 0\n5 2 0\ntraining 2 B2\ntraining_name 2 Pack B\nworkshop 0 a b/c.upk\n",
         true, false, b2Named, {true, 0, "a b/c.upk", ""}},
        {"written on Windows", "1\r\n0 1 0\r\n5 2 0\r\ntraining 2 B2\r\ntraining_name 2 Pack B\r\n", true, false,
         b2Named},
        // an old Mac editor, a script: the identity line is still one
        {"carriage returns alone", "1\r0 1 0\r5 2 0\rtraining 2 B2\r", true, false, b2},
        {"a lone carriage return before the training line", "1\n0 1 0\n5 2 0\rtraining 2 B2\n", true, false, b2},
        {"mixed line ends", "1\r\n0 1 0\n5 2 0\rtraining 2 B2\r\ntraining_name 2 Pack B\n", true, false, b2Named},
        {"one line of tokens, blank lines after", "1 0 1 0 5 2 0  \n\n \t\ntraining 2 B2", true, false, b2},
        // a hand edit's trailing blanks are not part of what they follow
        {"spaces and tabs after the code and the name",
         "1\n0 1 0\n5 2 0\ntraining 2 B2 \t\ntraining_name 2 Pack B  \n", true, false, b2Named},
        {"a name line for another index", "1\n0 1 0\n5 2 0\ntraining 2 B2\ntraining_name 1 Pack B\n", true, false, b2},
        {"a name line alone", "1\n0 1 0\n5 2 0\ntraining_name 2 Pack B\n", true, false, none},
        {"a code as long as a code can be", "1\n0 1 0\n5 2 0\ntraining 2 " + code31 + "\n", true, false,
         {true, 2, code31, ""}},
        {"a path as long as a path can be", "1\n0 0 1\n5 2 0\nworkshop 0 " + path + ".upk\n", true, false, none,
         {true, 0, path + ".upk", ""}},
        // Notepad's mark: every value read, but the file is not the writer's own
        {"a byte-order mark", "\xEF\xBB\xBF" "1\r\n0 1 0\r\n5 2 0\r\ntraining 2 B2\r\n", true, true, b2},
        // what the player must be able to mend by hand
        {"a letter O for a zero", "1\n0 1 O\n5 1 0\n", false, false, none},
        {"a number out of range", "1\n0 1 0\n5 2 99999999999\n", false, false, none},
        {"too few tokens", "1\n0 1 0\n", false, false, none},
        {"empty", "", false, false, none},
        {"more after the seventh token", "1\n0 1 0\n5 2 0 7\n", false, false, none},
        {"a line no version knows", "1\n0 1 0\n5 2 0\n# pack for Tuesdays\n", false, false, none},
        {"an index that is no number", "1\n0 1 0\n5 2 0\ntraining 2x B2\n", false, false, none},
        {"two spaces after the key", "1\n0 1 0\n5 2 0\ntraining  2 B2\n", false, false, none},
        {"a code longer than a code can be", "1\n0 1 0\n5 2 0\ntraining 2 " + code32 + "\n", false, false, none},
        {"a path longer than a path can be", "1\n0 0 1\n5 2 0\nworkshop 0 " + path + "x.upk\n", false, false, none},
        {"a name longer than is kept", "1\n0 1 0\n5 2 0\ntraining 2 B2\ntraining_name 2 " + std::string(1025, 'n') + "\n",
         false, false, b2},
        // the second would be lost by writing the file back
        {"two training lines", "1\n0 1 0\n5 2 0\ntraining 2 B2\ntraining 2 A1\n", false, false, b2},
        {"identity lines, a token missing", "1\n0 1 0\n5 2\ntraining 2 B2\n", false, false, b2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StoredSettings values;
        const SettingsReading reading = parseSettings(row.text, values);
        EXPECT_EQ(reading.allRead, row.allRead);
        EXPECT_EQ(reading.byteOrderMark, row.byteOrderMark);
        EXPECT_EQ(reading.clean(), row.allRead && !row.byteOrderMark);
        EXPECT_EQ(values.training, row.training);
        EXPECT_EQ(values.workshop, row.workshop);
    }
}

// The name line is written beside the code, with the same index, and reads
// back as it went; a writer that leaves it out is read as before it came.
TEST(SettingsFile, TheNameLineGoesBesideTheCode)
{
    StoredSettings values{true, false, true, false, 5, 2, 0};
    values.training = {true, 2, "A1", "Pack A, the second"};
    const std::string text = formatSettings(values);
    EXPECT_EQ(text, "1\n0 1 0\n5 2 0\ntraining 2 A1\ntraining_name 2 Pack A, the second\n");
    StoredSettings back;
    EXPECT_TRUE(parseSettings(text, back).clean());
    EXPECT_EQ(back, values);

    values.training.name.clear();
    EXPECT_EQ(formatSettings(values), "1\n0 1 0\n5 2 0\ntraining 2 A1\n");
}

// A load writes the file back only when it read the whole of it cleanly as
// settings; any other file is kept byte for byte, and the page says so when
// some of its values could not be read, until a save asks for other values.
TEST(SettingsFile, ALoadWritesOnlyAFileItReadCleanly)
{
    struct Row {
        const char* what;
        std::string bytes;
        const char* rewritten;  // what the load leaves; null: the file as it was
        bool kept;              // saves of the same values leave it as it is
        bool unread;            // the page says values could not be read
    };
    const char* const upToDate = "0\n0 1 0\n0 1 0\ntraining 1 B2\ntraining_name 1 Two\n";
    const Row rows[] = {
        // from before the identity lines, or before the name line: they are added now
        {"an older version's file", "0\n0 1 0\n0 1 0\n", upToDate, false, false},
        {"the previous version's file, without the name", "0\n0 1 0\n0 1 0\ntraining 1 B2\n", upToDate, false, false},
        {"up to date", onDisk(upToDate), nullptr, false, false},
        {"a letter O typed for a zero", "1\n0 1 O\n5 1 0\n", nullptr, true, true},
        // every value read: the page has nothing to say
        {"a byte-order mark", "\xEF\xBB\xBF" "0\r\n0 1 0\r\n0 1 0\r\n", nullptr, true, false},
        {"a line of the player's", "0\n0 1 0\n0 1 0\nmy packs for Tuesday\n", nullptr, true, true},
        {"a code too long for one", "0\n0 1 0\n0 1 0\ntraining 1 " + std::string(40, 'B') + "\n", nullptr, true, true},
        {"a UTF-16 file", std::string("\xFF\xFE" "0\0\r\0\n\0", 8), nullptr, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        trainingMaps = {{"A1", "One"}, {"B2", "Two"}};
        writeFile(kSettingsFileName, row.bytes);
        Kestrune k;
        k.loadSettings();
        EXPECT_EQ(readFile(kSettingsFileName), row.rewritten ? onDisk(row.rewritten) : row.bytes);
        EXPECT_EQ(k.settingsOnDisk.kept, row.kept);
        EXPECT_EQ(k.settingsOnDisk.keptUnread, row.unread);

        // Saves of the values the load left write nothing over it; the
        // first other value is written as usual.
        k.saveSettings();
        k.saveSettingsEachFrame();
        EXPECT_EQ(readFile(kSettingsFileName), row.rewritten ? onDisk(row.rewritten) : row.bytes);
        EXPECT_TRUE(k.settingsOnDisk.failure.empty());
        k.requeue = !k.requeue;
        k.saveSettings();
        StoredSettings now;
        EXPECT_TRUE(readSettingsFile(kSettingsFileName, now));
        EXPECT_EQ(now.requeue, k.requeue);
        EXPECT_FALSE(k.settingsOnDisk.kept);
    }
    trainingMaps.clear();
}

// A settings file that is also the training list (a link, a hard link) is
// never written as settings: the packs would be lost.
TEST(SettingsFile, ASettingsFileThatIsTheTrainingListIsNeverWritten)
{
    struct Row {
        const char* what;
        void (*make)();
    };
    const Row rows[] = {
        {"a hard link", [] { std::filesystem::create_hard_link(kTrainingFileName, kSettingsFileName); }},
#ifndef _WIN32
        {"a symbolic link", [] { std::filesystem::create_symlink(kTrainingFileName, kSettingsFileName); }},
#endif
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        writeFile(kTrainingFileName, "A1,One\nB2,Two\n");
        row.make();
        loadTrainingMaps();
        Kestrune k;
        k.loadSettings();
        EXPECT_TRUE(k.settingsOnDisk.kept);
        EXPECT_TRUE(k.settingsOnDisk.keptUnread);
        k.loadTraining = true;
        k.saveSettings();
        EXPECT_EQ(k.settingsOnDisk.failure, std::string(kAlsoTheOtherFile) + kTrainingFileName);
        EXPECT_EQ(readFile(kTrainingFileName), "A1,One\nB2,Two\n");
        // Nor is the training list written through it.
        EXPECT_FALSE(k.refreshTrainingList());
    }
    trainingMaps.clear();
}

}  // namespace
