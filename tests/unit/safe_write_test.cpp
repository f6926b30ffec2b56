// Saving never destroys the file: not when the process is killed part way,
// not when the disk is full, not when the rename itself fails.
#include "fixture.h"

#include "maps/safe_write.h"
#include "maps/settings_file.h"
#include "maps/training_file.h"

#include <array>
#include <chrono>
#include <functional>
#include <random>
#include <string>

#if !defined(_WIN32)
#  include <csignal>
#  include <sys/resource.h>
#  include <sys/wait.h>
#  include <unistd.h>
#endif

using testing_support::readFile;
using testing_support::ScratchDir;
using testing_support::writeFile;

namespace {

int entriesIn(const std::filesystem::path& folder)
{
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    return entries;
}

TEST(SafeWrite, TemporaryNamesAreDistinctSiblings)
{
    const std::filesystem::path file = std::filesystem::path("some") / "folder" / "x.cfg";
    const auto first = temporarySibling(file);
    const auto second = temporarySibling(file);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.parent_path(), file.parent_path()) << "a rename only replaces within one folder";
    EXPECT_EQ(first.filename().string().rfind("x.cfg.", 0), 0u) << first;
}

// The temporary file is complete, but the rename cannot replace the target:
// the target stays, the temporary goes.
TEST(SafeWrite, FailedRenameRemovesTheTemporary)
{
    ScratchDir dir;
    writeFile(std::filesystem::path(kSettingsFileName) / "inside", "keep");
    EXPECT_FALSE(writeSettingsFile(kSettingsFileName, StoredSettings{}));
    EXPECT_EQ(readFile(std::filesystem::path(kSettingsFileName) / "inside"), "keep");
    EXPECT_EQ(entriesIn(dir.path()), 1);
}

#if !defined(_WIN32)

// Two different contents of one of the plugin's files, and how to save each.
struct Target {
    const char* what;
    const char* file;
    std::function<bool(int)> save;  // saves content 0 or 1; false when it says it failed
    std::string contents[2];        // the file's bytes after each save; the second is longer
};

std::vector<Target> targets()
{
    static const StoredSettings settings[2] = {
        {true, false, true, false, 5, 2, 0},
        {false, true, false, true, -2147483647 - 1, 123456789, 7},
    };
    // Lists long enough to take many writes each, of different lengths, so a
    // torn file could not pass for either.
    static const std::array<MapList, 2> lists = [] {
        MapList a, b;
        for (int i = 0; i < 1000; ++i)
            a.push_back({"AAAA-" + std::to_string(i), "first list, row " + std::to_string(i)});
        for (int i = 0; i < 3000; ++i)
            b.push_back({"BBBB-" + std::to_string(i), "second list, row " + std::to_string(i)});
        return std::array<MapList, 2>{a, b};
    }();
    return {
        {"settings", kSettingsFileName,
         [](int i) { return writeSettingsFile(kSettingsFileName, settings[i]); },
         {formatSettings(settings[0]), formatSettings(settings[1])}},
        {"training", kTrainingFileName,
         [](int i) { return writeTrainingFile(kTrainingFileName, lists[i]); },
         {formatTrainingMaps(lists[0]), formatTrainingMaps(lists[1])}},
    };
}

// A child saves the two contents in turn as fast as it can and is killed
// with SIGKILL at a random moment; the file then holds one whole content.
TEST(SafeWrite, KilledWhileSavingLeavesAWholeFile)
{
    constexpr int kRounds = 200;  // per file
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> delayMicroseconds(0, 1500);

    for (const Target& target : targets()) {
        SCOPED_TRACE(target.what);
        ScratchDir dir;
        ASSERT_TRUE(target.save(0));
        int seen[2] = {0, 0};
        for (int round = 0; round < kRounds; ++round) {
            int ready[2];
            ASSERT_EQ(pipe(ready), 0);
            const pid_t child = fork();
            ASSERT_NE(child, -1);
            if (child == 0) {
                // One whole save before the go, so that however slow the
                // child is (a sanitizer build, a busy machine) both contents
                // come up across the rounds and the kills land in later saves.
                close(ready[0]);
                target.save(round & 1);
                const char go = 'x';
                if (write(ready[1], &go, 1) != 1)
                    _exit(2);
                // Bounded, should the parent die before it kills us.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                for (int i = round + 1; std::chrono::steady_clock::now() < until; ++i)
                    target.save(i & 1);
                _exit(0);
            }
            close(ready[1]);
            char go = 0;
            ASSERT_EQ(read(ready[0], &go, 1), 1);
            close(ready[0]);
            usleep(static_cast<useconds_t>(delayMicroseconds(random)));
            kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped before it was killed";

            const std::string now = readFile(target.file);
            const bool isFirst = now == target.contents[0];
            const bool isSecond = now == target.contents[1];
            ASSERT_TRUE(isFirst || isSecond)
                << "round " << round << ": the file holds " << now.size() << " bytes, neither content";
            ++seen[isSecond ? 1 : 0];
        }
        // Both contents turned up: the child was saving, not idle.
        EXPECT_GT(seen[0], 0);
        EXPECT_GT(seen[1], 0);
    }
}

// With the process's file-size limit below the new content, the save fails
// part way through; the old file is untouched and no temporary is left.
TEST(SafeWrite, FullDiskKeepsTheOldFile)
{
    struct Row {
        const char* what;
        int target;       // index into targets()
        rlim_t limit;     // bytes a file of the saving process may reach
        bool succeeds;
    };
    const Row rows[] = {
        {"settings, limit below the new file", 0, 20, false},
        {"training, limit below the new file", 1, 4096, false},
        // The same saves with room enough: the limit itself is no obstacle.
        {"settings, room enough", 0, 1 << 20, true},
        {"training, room enough", 1, 1 << 20, true},
    };
    const std::vector<Target> all = targets();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Target& target = all[static_cast<std::size_t>(row.target)];
        ASSERT_LT(target.contents[0].size(), target.contents[1].size());
        ScratchDir dir;
        ASSERT_TRUE(target.save(0));

        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            const rlimit limit{row.limit, row.limit};
            signal(SIGXFSZ, SIG_IGN);  // a plain write error instead of death
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(3);
            _exit(target.save(1) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), row.succeeds ? 0 : 1);

        EXPECT_TRUE(readFile(target.file) == target.contents[row.succeeds ? 1 : 0])
            << "the file holds " << readFile(target.file).size() << " bytes";
        EXPECT_EQ(entriesIn(dir.path()), 1) << "a temporary file was left behind";
    }
}

#endif  // !_WIN32

}  // namespace
