// The training-pack file: the rows a given file gives, and the rewrite after
// a pack is added.
#include "fixture.h"

#include "maps/map_choice.h"
#include "maps/safe_write.h"
#include "maps/settings_file.h"
#include "maps/training_file.h"
#include "maps/workshop_scan.h"

#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#  include <sys/resource.h>
#  include <sys/stat.h>
#  include <sys/wait.h>
#  include <unistd.h>
#endif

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
        // As old Mac editors and some scripts write them, mixed with the others.
        {"a carriage return alone ends a line", "C1,one\rC2,two\r\nC3,three\n\rC4,four\r",
         {{"C1", "one"}, {"C2", "two"}, {"C3", "three"}, {"C4", "four"}}},
        {"a carriage return inside a name ends it", "C1,o\rne\nC2,two\r", {{"C1", "o"}, {"C2", "two"}}},
        // Notepad's "UTF-8 with BOM": the mark is not part of the first code.
        {"byte-order mark skipped", "\xEF\xBB\xBF" "C1,one\r\nC2,two\r\n", {{"C1", "one"}, {"C2", "two"}}},
        {"only the first mark is skipped", "\xEF\xBB\xBF\xEF\xBB\xBF" "C1,one\n", {{"\xEF\xBB\xBF" "C1", "one"}}},
        // A PowerShell redirect: not a list of packs at all.
        {"UTF-16 with its mark", "\xFF\xFE" "C\0" "1\0,\0o\0\r\0\n\0"s, {}},
        {"UTF-16, big-endian", "\xFE\xFF" "\0C\0" "1\0,\0o\0\r\0\n"s, {}},
        {"UTF-16 without a mark", "C\0" "1\0,\0o\0\r\0\n\0"s, {}},
        // Not the end of the file, as a Windows text-mode read would have it:
        // the rows after it would be lost at the next save.
        {"Ctrl-Z is an ordinary byte", "C1,one\x1a\r\nC2,two\n", {{"C1", "one\x1a"}, {"C2", "two"}}},
        {"bytes pass unchanged", "\xC3\xA9,\xFF\xFE\xC3\xA9t\0x\n"s, {{"\xC3\xA9", "\xFF\xFE\xC3\xA9t\0x"s}}},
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

TEST(TrainingFile, ReadAgainTellsWhetherTheRowsChanged)
{
    // The list in memory is "A1,One" and "B2,Two"; the file holds `bytes`.
    struct Row {
        const char* what;
        std::optional<std::string> bytes;  // none: no file
        bool read;
        bool changed;
        Rows rows;  // what `rows` holds after: the file's when changed
        bool notPlainText = false;
    };
    const Rows none;
    const Row rows[] = {
        {"as written", onDisk("A1,One\nB2,Two\n"), true, false, none},
        // other bytes, the same rows: nothing to take
        {"other line ends", std::string("A1,One\r\nB2,Two"), true, false, none},
        {"a line the reader skips", onDisk("A1,One\n\nno comma\nB2,Two\n"), true, false, none},
        {"saved by Notepad, with a byte-order mark", std::string("\xEF\xBB\xBF" "A1,One\r\nB2,Two\r\n"), true, false, none},
        {"carriage returns alone", std::string("A1,One\rB2,Two\r"), true, false, none},
        // not read, so never written over
        {"UTF-16", std::string("\xFF\xFE" "A\0" "1\0,\0", 8), false, false, {{"K", "kept"}}, true},
        // a row edited in place, keeping the size
        {"a row edited", onDisk("A1,One\nB2,Tw0\n"), true, true, {{"A1", "One"}, {"B2", "Tw0"}}},
        {"a row added", onDisk("Z9,Hand\nA1,One\nB2,Two\n"), true, true, {{"Z9", "Hand"}, {"A1", "One"}, {"B2", "Two"}}},
        {"emptied", std::string(), true, true, none},
        {"no file", std::nullopt, false, false, {{"K", "kept"}}},
    };
    const MapList current = {{"A1", "One"}, {"B2", "Two"}};
    // Each read again as it is, and knowing the bytes the list was last
    // written as: compared with those as the file is read, the same answers.
    const std::string written = onDisk("A1,One\nB2,Two\n");
    for (const Row& row : rows) {
        for (const std::string* known : {static_cast<const std::string*>(nullptr), &written}) {
            SCOPED_TRACE(std::string(row.what) + (known ? ", bytes known" : ""));
            ScratchDir dir;
            if (row.bytes)
                writeFile(kTrainingFileName, *row.bytes);
            MapList out = row.read ? MapList() : MapList{{"K", "kept"}};
            bool changed = false;
            bool notPlainText = !row.notPlainText;
            EXPECT_EQ(rereadTrainingFile(kTrainingFileName, current, out, changed, &notPlainText, known), row.read);
            EXPECT_EQ(changed, row.changed);
            EXPECT_EQ(rowsOf(out), row.rows);
            EXPECT_EQ(notPlainText, row.notPlainText);
        }
    }
}

#if !defined(_WIN32)

namespace fs = std::filesystem;

// Files the readers must not read: each loads as no file at all (an empty
// list, settings unchanged), at once and without blocking; and the save
// after it leaves the file as it is. A file of exactly the size limit is
// read, and saved over.
TEST(TrainingFile, FilesThatAreNotRead)
{
    struct Row {
        const char* what;
        std::function<void(const std::string& name)> make;
        bool read = false;
    };
    const Row table[] = {
        // An open for reading would wait for a writer forever.
        {"a FIFO", [](const std::string& name) { ASSERT_EQ(mkfifo(name.c_str(), 0644), 0); }},
        {"a link to a FIFO",
         [](const std::string& name) {
             ASSERT_EQ(mkfifo((name + ".pipe").c_str(), 0644), 0);
             fs::create_symlink(name + ".pipe", name);
         }},
        // Endless: read until memory runs out.
        {"a link to /dev/zero", [](const std::string& name) { fs::create_symlink("/dev/zero", name); }},
        {"a link to /dev/urandom", [](const std::string& name) { fs::create_symlink("/dev/urandom", name); }},
        {"a folder", [](const std::string& name) { fs::create_directory(name); }},
        // Sparse, so it costs no disk; valid rows up to the limit's last byte.
        {"a file one byte over the size limit",
         [](const std::string& name) {
             std::ofstream(name, std::ios::binary) << "C1,one\n1\n0 1 0\n5 2 0\n";
             fs::resize_file(name, kLargestPluginFile + 1);
         }},
        // the rest of it zero bytes: one line without a comma, tokens past the seventh
        {"a file of exactly the size limit: read",
         [](const std::string& name) {
             std::ofstream(name, std::ios::binary) << "C1,one\n1\n0 1 0\n5 2 0\n";
             fs::resize_file(name, kLargestPluginFile);
         },
         true},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        for (const char* name : {kTrainingFileName, kSettingsFileName})
            row.make(name);
        const auto typeBefore = fs::symlink_status(kTrainingFileName).type();

        // In a child, so that a read that blocks or runs out of memory fails
        // the row instead of hanging or ending the tests.
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            alarm(10);
            try {
                trainingMaps = {{"stale", "row"}};
                loadTrainingMaps();
                StoredSettings values{true, true, true, true, 11, 22, 33};
                const StoredSettings before = values;
                const bool read = readSettingsFile(kSettingsFileName, values);
                // "C1" as the settings' first token is no number: every flag off
                const bool asRead = trainingMaps.size() == 1 && trainingMaps[0].loadArg == "C1" &&
                                    trainingMaps[0].label == "one" && read &&
                                    values == StoredSettings{false, false, false, false, 11, 22, 33};
                const bool asNone = trainingMaps.empty() && !read && values == before;
                _exit((row.read ? asRead : asNone) ? 0 : 1);
            } catch (...) {
                _exit(4);
            }
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

        EXPECT_EQ(writeTrainingFile(kTrainingFileName, {{"C9", "nine"}}), row.read);
        EXPECT_EQ(writeSettingsFile(kSettingsFileName, StoredSettings{}), row.read);
        EXPECT_EQ(fs::symlink_status(kTrainingFileName).type(), typeBefore);
    }
}

// Allocation failures never leave a loader: under a lowered address-space
// limit, in a child, each of them returns and the child exits normally.
// AddressSanitizer reserves more address space than any such limit allows.
#if !defined(__SANITIZE_ADDRESS__)
TEST(TrainingFile, OutOfMemoryIsNotAnExit)
{
    // What the process maps now: each limit is this much plus a margin.
    const auto mappedBytes = [] {
        std::ifstream statm("/proc/self/statm");
        long pages = 0;
        statm >> pages;
        return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    };
    struct Row {
        const char* what;
        std::function<void()> make;
        rlim_t margin;                // bytes above what the child maps
        std::function<bool()> load;   // true when what was loaded is as the row expects
    };
    constexpr rlim_t kMiB = 1 << 20;
    const Row table[] = {
        // One row reserved per line feed would ask for over a gigabyte.
        {"20 MB of empty lines: loads, with no rows",
         [] { std::ofstream(kTrainingFileName, std::ios::binary) << std::string(20 * kMiB, '\n'); },
         200 * kMiB,
         [] {
             loadTrainingMaps();
             return trainingMaps.empty();
         }},
        // The text fits; its 15 million rows do not.
        {"60 MB of short rows, too many for the memory: an empty list",
         [] {
             std::string text;
             for (int i = 0; i < 15'000'000; ++i)
                 text += "C,n\n";
             std::ofstream(kTrainingFileName, std::ios::binary) << text;
         },
         200 * kMiB,
         [] {
             trainingMaps = {{"stale", "row"}};
             loadTrainingMaps();
             return trainingMaps.empty();
         }},
        {"a 60 MB settings file with no room to read it: the settings unchanged",
         [] {
             std::ofstream(kSettingsFileName, std::ios::binary) << "1\n1 1 1\n" << std::string(60 * kMiB, ' ');
         },
         8 * kMiB,
         [] {
             StoredSettings values{false, false, false, false, 11, 22, 33};
             const StoredSettings before = values;
             return !readSettingsFile(kSettingsFileName, values) && values == before;
         }},
        // With no room at all the walk comes back with what it found, or
        // throws with the list as it was (the plugin catches it at the edge
        // to the host): never half a list.
        {"the folder scan with no room to grow",
         [] {
             for (int i = 0; i < 200; ++i)
                 std::ofstream("mods/folder " + std::to_string(i % 20) + "/Map " + std::to_string(i) + ".upk");
         },
         0,
         [] {
             workshopMaps = {{"stale", "row"}};
             try {
                 scanWorkshopMaps("mods");
                 return true;
             } catch (const std::bad_alloc&) {
                 return workshopMaps.size() == 1 && workshopMaps[0].loadArg == "stale";
             }
         }},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        for (int i = 0; i < 20; ++i)
            fs::create_directories("mods/folder " + std::to_string(i));
        row.make();
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            const rlim_t limit = mappedBytes() + row.margin;
            const rlimit lowered{limit, limit};
            if (setrlimit(RLIMIT_AS, &lowered) != 0)
                _exit(3);
            try {
                _exit(row.load() ? 0 : 1);
            } catch (...) {
                _exit(4);  // it escaped the loader: in onLoad, the end of the game
            }
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the loader did not return (signal " << WTERMSIG(status) << ")";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not what was expected; 4: an exception escaped";
    }
}
#endif

#endif  // !_WIN32

}  // namespace
