// Saving never destroys the file: not when the process is killed part way,
// not when the disk is full, not when the rename itself fails.
#include "fixture.h"

#include "maps/safe_write.h"
#include "maps/safe_write_internal.h"
#include "maps/settings_file.h"
#include "maps/training_file.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <csignal>
#  include <fcntl.h>
#  include <sched.h>
#  include <sys/mount.h>
#  include <sys/resource.h>
#  include <sys/stat.h>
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

// The temporary names' random source, planned: the planned bits first, then
// the system's again. Put back when the row is done.
std::vector<std::uint64_t> plannedBits;
std::size_t nextPlanned = 0;

class PlannedNames {
public:
    explicit PlannedNames(std::vector<std::uint64_t> bits)
    {
        plannedBits = std::move(bits);
        nextPlanned = 0;
        system_ = temporaryNameBits;
        systemBits = system_;
        temporaryNameBits = [] { return nextPlanned < plannedBits.size() ? plannedBits[nextPlanned++] : systemBits(); };
    }
    ~PlannedNames() { temporaryNameBits = system_; }
    // The names the plan gives for `file`, in order; the next save starts over.
    std::vector<std::string> names(const std::string& file)
    {
        nextPlanned = 0;
        std::vector<std::string> out;
        for (std::size_t i = 0; i < plannedBits.size(); ++i)
            out.push_back(temporarySibling(file).string());
        nextPlanned = 0;
        return out;
    }

private:
    static inline std::uint64_t (*systemBits)() = nullptr;
    std::uint64_t (*system_)() = nullptr;
};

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
    // Lists of a few rows with long names, 1 MB and 1.5 MB: saving one is
    // mostly the write of its bytes, so a kill at a moment of chance inside a
    // save lands inside the write more often than not. Of different
    // lengths, so a torn file could not pass for either.
    static const std::array<MapList, 2> lists = [] {
        constexpr std::size_t kNameBytes = 128 << 10;
        MapList a, b;
        for (int i = 0; i < 8; ++i)
            a.push_back({"AAAA-" + std::to_string(i), std::string(kNameBytes, static_cast<char>('a' + i))});
        for (int i = 0; i < 12; ++i)
            b.push_back({"BBBB-" + std::to_string(i), std::string(kNameBytes, static_cast<char>('A' + i))});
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
// with SIGKILL at a moment of chance inside its saves; the file then holds
// one whole content. The moment is drawn from the time the child's own first
// save took, so that each kill lands inside a save however slow the build or
// busy the machine, and in the training file's mostly inside the write of
// its bytes: a few dozen kills then do what many more at blind moments did.
TEST(SafeWrite, KilledWhileSavingLeavesAWholeFile)
{
    constexpr int kRounds = 24;      // per file
    constexpr int kMoreRounds = 200;  // while the kills have not yet shown what they must
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> withinTwoSaves(0.0, 2.0);

    for (const Target& target : targets()) {
        SCOPED_TRACE(target.what);
        ScratchDir dir;
        ASSERT_TRUE(target.save(0));
        int seen[2] = {0, 0};
        int temporariesLeft = 0;  // kills that landed between a temporary's creation and its rename
        const bool large = target.contents[0].size() >= (1 << 20);
        // A machine busy with other work can let a few dozen kills all miss
        // the write: then more rounds, until one lands inside it.
        const auto shownEnough = [&] { return seen[0] > 0 && seen[1] > 0 && (!large || temporariesLeft > 0); };
        for (int round = 0; round < kRounds || (round < kMoreRounds && !shownEnough()); ++round) {
            int ready[2];
            ASSERT_EQ(pipe(ready), 0);
            const pid_t child = fork();
            ASSERT_NE(child, -1);
            if (child == 0) {
                // One whole save before the go, so that both contents come
                // up across the rounds and the kills land in later saves.
                // The go is how long it took, in microseconds.
                close(ready[0]);
                const auto started = std::chrono::steady_clock::now();
                target.save(round & 1);
                const std::int64_t took = std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now() - started).count();
                if (write(ready[1], &took, sizeof took) != sizeof took)
                    _exit(2);
                // Bounded, should the parent die before it kills us.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                for (int i = round + 1; std::chrono::steady_clock::now() < until; ++i)
                    target.save(i & 1);
                _exit(0);
            }
            close(ready[1]);
            std::int64_t took = 0;
            ASSERT_EQ(read(ready[0], &took, sizeof took), static_cast<ssize_t>(sizeof took));
            close(ready[0]);
            usleep(static_cast<useconds_t>(withinTwoSaves(random) * static_cast<double>(took)));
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
            // What the kill left besides the file goes, so the next round starts clean.
            for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
                if (entry.path().filename() == target.file)
                    continue;
                ++temporariesLeft;
                std::filesystem::remove(entry.path());
            }
        }
        // Both contents turned up: the child was saving, not idle.
        EXPECT_GT(seen[0], 0);
        EXPECT_GT(seen[1], 0);
        // And the kills landed inside the saves: those of the file of a
        // megabyte cut its temporary off before the rename.
        if (large) {
            EXPECT_GT(temporariesLeft, 0) << "no kill landed inside a save's write";
        }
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
        {"settings, room enough", 0, 8 << 20, true},
        {"training, room enough", 1, 8 << 20, true},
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

//-----------------------------------------------------------------------------
// Targets that fight back: the save does no more than a plain truncating
// write could have done, and never replaces what the reader refused.
//-----------------------------------------------------------------------------

namespace fs = std::filesystem;

constexpr uid_t kOrdinaryUser = 65534;  // tests run as root, who may write anything

// Runs `save` in a child process with the usual umask 022, as an ordinary
// user when asked (dropped to after `prepare`), and gives 1 when it reported
// success, 0 for failure, -1 when the child did not come back normally (it
// blocked past a few seconds, or died).
int saveInChild(bool ordinaryUser, const std::function<bool()>& save,
                const std::function<void()>& prepare = {})
{
    const pid_t child = fork();
    if (child == 0) {
        alarm(5);  // a save that blocks dies here instead of hanging the test
        umask(022);
        try {
            if (prepare)
                prepare();
        } catch (...) {
            _exit(4);
        }
        if (ordinaryUser && geteuid() == 0 && (setgid(kOrdinaryUser) != 0 || setuid(kOrdinaryUser) != 0))
            _exit(3);
        try {
            _exit(save() ? 0 : 1);
        } catch (...) {
            _exit(4);
        }
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return -1;
    return WEXITSTATUS(status) == 0 ? 1 : 0;
}

// Every rename of a finished temporary fails with `error`: in a child only.
int refusedRenameError = 0;
void refuseRenames(int error)
{
    refusedRenameError = error;
    renameTemporary = [](const char*, const char*) {
        errno = refusedRenameError;
        return -1;
    };
}

std::string linkTarget(const fs::path& link)
{
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(link, ec)) ? fs::read_symlink(link, ec).string() : "";
}

fs::perms permsOf(const fs::path& file) { return fs::status(file).permissions(); }

// A file named like the plugin's own leftover temporaries, last written
// `age` ago.
void leftover(const fs::path& file, std::chrono::seconds age)
{
    writeFile(file, "left by a killed save");
    const auto when = fs::file_time_type::clock::now() - age;
    fs::last_write_time(file, when);
}

TEST(SafeWrite, TargetsThatFightBack)
{
    const StoredSettings kNew{true, false, true, false, 5, 2, 0};
    const std::string kNewText = formatSettings(kNew);
    const std::string kOld = "1\n0 0 1\n3 0 7\n";
    const std::string cfg = kSettingsFileName;
    struct Row {
        const char* what;
        std::function<void()> setup;  // in the scratch directory, which the ordinary user may write
        bool ordinaryUser;
        bool saved;                   // what the save reports
        std::function<void()> check;  // EXPECTs on what is on disk afterwards
        std::function<void()> inChild = {};  // in the saving child, before it drops to an ordinary user
    };
    const auto unchanged = [&] { EXPECT_EQ(readFile(cfg), kOld); };
    // Three names for every row; only the row of planted names looks at them.
    std::optional<PlannedNames> planned;
    const Row rows[] = {
        {"a FIFO: left alone, and the save does not block",
         [&] { ASSERT_EQ(mkfifo(cfg.c_str(), 0644), 0); }, false, false,
         [&] { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(cfg))); }},
        {"a folder: left alone",
         [&] { writeFile(fs::path(cfg) / "inside", "keep"); }, false, false,
         [&] { EXPECT_EQ(readFile(fs::path(cfg) / "inside"), "keep"); }},
        {"a link to /dev/zero: neither written nor replaced",
         [&] { fs::create_symlink("/dev/zero", cfg); }, false, false,
         [&] { EXPECT_EQ(linkTarget(cfg), "/dev/zero"); }},
        {"a file over the size limit: not replaced",
         [&] {
             writeFile(cfg, kOld);
             fs::resize_file(cfg, kLargestPluginFile + 1);  // sparse: costs no disk
         },
         false, false, [&] { EXPECT_EQ(fs::file_size(cfg), kLargestPluginFile + 1); }},
        {"unreadable (mode 000): the plain write would fail, so the save does",
         [&] {
             writeFile(cfg, kOld);
             fs::permissions(cfg, fs::perms::none);
             ASSERT_EQ(chown(cfg.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
         },
         true, false, unchanged},
        {"read-only (mode 0444): kept",
         [&] {
             writeFile(cfg, kOld);
             fs::permissions(cfg, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             ASSERT_EQ(chown(cfg.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
         },
         true, false, unchanged},
        {"another owner's file, writable by all: rewritten in place, the owner kept",
         [&] {
             writeFile(cfg, kOld);
             fs::permissions(cfg, fs::perms::all);
         },
         true, true,
         [&] {
             EXPECT_EQ(readFile(cfg), kNewText);
             struct stat st {};
             ASSERT_EQ(stat(cfg.c_str(), &st), 0);
             EXPECT_EQ(st.st_uid, 0u);
         }},
        {"a folder the user may not write: the file is rewritten in place",
         [&] {
             writeFile("ro/" + cfg, kOld);
             ASSERT_EQ(chown(("ro/" + cfg).c_str(), kOrdinaryUser, kOrdinaryUser), 0);
             fs::permissions("ro", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
         },
         true, true,
         [&] {
             EXPECT_EQ(readFile("ro/" + cfg), kNewText);
             EXPECT_EQ(entriesIn("ro"), 1) << "no temporary was left";
         }},
        {"a link: written through to its target, and still a link",
         [&] {
             writeFile("real/settings.cfg", kOld);
             fs::create_symlink("real/settings.cfg", cfg);
         },
         false, true,
         [&] {
             EXPECT_EQ(linkTarget(cfg), "real/settings.cfg");
             EXPECT_EQ(readFile("real/settings.cfg"), kNewText);
             EXPECT_EQ(entriesIn("real"), 1);
         }},
        {"a link to a link to a file not there yet: the file is made",
         [&] {
             fs::create_directory("real");
             fs::create_symlink("real/middle", cfg);
             fs::create_symlink("settings.cfg", "real/middle");
         },
         false, true,
         [&] {
             EXPECT_EQ(linkTarget(cfg), "real/middle");
             EXPECT_EQ(readFile("real/settings.cfg"), kNewText);
         }},
        {"a 0600 file keeps its bits",
         [&] {
             writeFile(cfg, kOld);
             fs::permissions(cfg, fs::perms::owner_read | fs::perms::owner_write);
         },
         false, true,
         [&] {
             EXPECT_EQ(readFile(cfg), kNewText);
             EXPECT_EQ(permsOf(cfg), fs::perms::owner_read | fs::perms::owner_write);
         }},
        // The umask (022 in the child) takes the group's write bit from a new
        // file: only setting the bits afterwards gives them back.
        {"a 0664 file keeps its bits under umask 022",
         [&] {
             writeFile(cfg, kOld);
             ASSERT_EQ(chmod(cfg.c_str(), 0664), 0);
         },
         false, true,
         [&] {
             EXPECT_EQ(readFile(cfg), kNewText);
             EXPECT_EQ(permsOf(cfg), static_cast<fs::perms>(0664));
         }},
        // The names earlier versions would have used next (process id and a
        // counter): a link there must lead nowhere.
        {"links planted at guessable temporary names",
         [&] {
             writeFile(cfg, kOld);
             writeFile("victim", "precious");
             for (int pid = getpid(); pid < getpid() + 3; ++pid)
                 for (int n = 0; n < 50; ++n)
                     fs::create_symlink("victim", cfg + "." + std::to_string(pid) + "-" + std::to_string(n) + ".tmp");
         },
         false, true,
         [&] {
             EXPECT_EQ(readFile("victim"), "precious");
             EXPECT_EQ(readFile(cfg), kNewText);
             EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(cfg)));
         }},
        // The very names the save will draw, taken before it: a hard link to
        // another of the user's files, then a symbolic one. Only an exclusive
        // create steps around both to the third name.
        {"links planted at the exact names the save draws",
         [&] {
             writeFile(cfg, kOld);
             writeFile("victim", "precious");
             const std::vector<std::string> names = planned->names(cfg);
             fs::create_hard_link("victim", names[0]);
             fs::create_symlink("victim", names[1]);
         },
         false, true,
         [&] {
             const std::vector<std::string> names = planned->names(cfg);
             EXPECT_EQ(readFile("victim"), "precious");
             EXPECT_EQ(fs::hard_link_count("victim"), 2u);
             EXPECT_EQ(linkTarget(names[1]), "victim");
             EXPECT_FALSE(fs::exists(names[2])) << "the third name is the one renamed over the file";
             EXPECT_EQ(readFile(cfg), kNewText);
         }},
        // The rename of the finished temporary is refused by the system, not
        // by the file: it is rewritten in place. A file bind-mounted over
        // itself in a private mount namespace is a mount point (EBUSY);
        // where the test may not mount, the refusal is injected.
        {"the rename refused, the file a mount point: rewritten in place",
         [&] { writeFile(cfg, kOld); }, false, true,
         [&] {
             EXPECT_EQ(readFile(cfg), kNewText);
             EXPECT_EQ(entriesIn("."), 1) << "no temporary was left";
         },
         [&] {
             const bool mounted = unshare(CLONE_NEWNS) == 0 &&
                                  mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                                  mount(cfg.c_str(), cfg.c_str(), nullptr, MS_BIND, nullptr) == 0;
             if (!mounted)
                 refuseRenames(EBUSY);
         }},
        {"the rename refused, another device: rewritten in place",
         [&] { writeFile(cfg, kOld); }, false, true,
         [&] {
             EXPECT_EQ(readFile(cfg), kNewText);
             EXPECT_EQ(entriesIn("."), 1);
         },
         [] { refuseRenames(EXDEV); }},
        {"the rename refused, not permitted: rewritten in place",
         [&] { writeFile(cfg, kOld); }, false, true,
         [&] {
             EXPECT_EQ(readFile(cfg), kNewText);
             EXPECT_EQ(entriesIn("."), 1);
         },
         [] { refuseRenames(EPERM); }},
        // Any other failure of the rename fails the save: nothing changed.
        {"the rename fails otherwise: the old file stays",
         [&] { writeFile(cfg, kOld); }, false, false,
         [&] {
             unchanged();
             EXPECT_EQ(entriesIn("."), 1);
         },
         [] { refuseRenames(EIO); }},
        {"stale temporaries of the file go; anything else stays",
         [&] {
             writeFile(cfg, kOld);
             leftover(cfg + ".~kr0123456789abcdef.tmp", std::chrono::hours(1));
             leftover(cfg + ".4242-17.tmp", std::chrono::hours(1));  // an earlier version's
             leftover(cfg + ".~kr00000000000000ff.tmp", std::chrono::seconds(0));  // a save running now
             leftover("other.tmp", std::chrono::hours(1));
             leftover(cfg + ".backup.tmp", std::chrono::hours(1));
             leftover(cfg + ".~krnot-hex-digits!.tmp", std::chrono::hours(1));
             leftover(std::string(kTrainingFileName) + ".~kr0123456789abcdef.tmp", std::chrono::hours(1));
         },
         false, true,
         [&] {
             EXPECT_EQ(readFile(cfg), kNewText);
             EXPECT_FALSE(fs::exists(cfg + ".~kr0123456789abcdef.tmp"));
             EXPECT_FALSE(fs::exists(cfg + ".4242-17.tmp"));
             for (const std::string& kept :
                  {cfg + ".~kr00000000000000ff.tmp", std::string("other.tmp"), cfg + ".backup.tmp",
                   cfg + ".~krnot-hex-digits!.tmp", std::string(kTrainingFileName) + ".~kr0123456789abcdef.tmp"})
                 EXPECT_TRUE(fs::exists(kept)) << kept;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        planned.emplace(std::vector<std::uint64_t>{0x1111111111111111, 0x2222222222222222, 0x3333333333333333});
        fs::permissions(dir.path(), fs::perms::all);  // the ordinary user may make temporaries here
        row.setup();
        const std::string file = fs::exists(fs::symlink_status("ro")) ? "ro/" + cfg : cfg;
        EXPECT_EQ(saveInChild(row.ordinaryUser, [&] { return writeSettingsFile(file, kNew); }, row.inChild),
                  row.saved ? 1 : 0);
        row.check();
        planned.reset();
        std::error_code ec;
        fs::permissions("ro", fs::perms::owner_all, ec);
    }
}

// A leftover too young to be told from a save still running elsewhere is
// kept; a later save in the same process looks again once it has aged, even
// though the folder is not listed on every save.
TEST(SafeWrite, YoungLeftoverGoesWithALaterSave)
{
    ScratchDir dir;
    const std::string cfg = kSettingsFileName;
    const std::string young = cfg + ".~kr00000000000000ff.tmp";
    const StoredSettings values{true, false, true, false, 5, 2, 0};
    leftover(young, std::chrono::seconds(0));
    ASSERT_TRUE(writeSettingsFile(cfg, values));
    EXPECT_TRUE(fs::exists(young));

    leftover(young, std::chrono::hours(1));
    ASSERT_TRUE(writeSettingsFile(cfg, values));
    EXPECT_FALSE(fs::exists(young));
}

// The temporary's name is not one another user could have planted: random,
// and made fresh for every attempt.
TEST(SafeWrite, TemporaryNamesAreOwnAndUnguessable)
{
    const std::string cfg = kSettingsFileName;
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string name = temporarySibling(cfg).string();
        EXPECT_TRUE(isOwnTemporaryName(name, cfg)) << name;
        EXPECT_FALSE(isOwnTemporaryName(name, kTrainingFileName)) << name;
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

#endif  // !_WIN32

#if defined(_WIN32)

// What Windows has of the same: the read-only attribute, attributes the user
// set, links (where they can be made), the plugin's own leftovers, a file
// another program holds, and a file planted at the temporary's name. Each row
// is a test of its own, so that one this system cannot make is reported skipped.
namespace windows_targets {

namespace fs = std::filesystem;

const StoredSettings kNew{true, false, true, false, 5, 2, 0};
const std::string kOld = "1\r\n0 0 1\r\n3 0 7\r\n";
const std::string cfg = kSettingsFileName;

std::string newText() { return testing_support::onDisk(formatSettings(kNew)); }
DWORD attributes(const std::string& name) { return GetFileAttributesA(name.c_str()); }
void oldTime(const std::string& name)
{
    writeFile(name, "left by a killed save");
    fs::last_write_time(name, fs::file_time_type::clock::now() - std::chrono::hours(1));
}
std::uint64_t fileIndex(const std::string& name)
{
    BY_HANDLE_FILE_INFORMATION info{};
    const HANDLE handle = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    return (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
}

// What one row holds while it runs.
struct RowState {
    // A scanner's or an indexer's handle on the file, opened with `sharing`.
    bool hold(DWORD sharing)
    {
        holder = CreateFileA(cfg.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
        return holder != INVALID_HANDLE_VALUE;
    }
    void release()
    {
        if (holder != INVALID_HANDLE_VALUE)
            CloseHandle(holder);
        holder = INVALID_HANDLE_VALUE;
    }
    ~RowState() { release(); }

    HANDLE holder = INVALID_HANDLE_VALUE;
    std::uint64_t indexBefore = 0;
    PlannedNames planned{std::vector<std::uint64_t>{0x1111111111111111, 0x2222222222222222}};
};

struct Row {
    const char* what;
    bool (*setup)(RowState&);  // false: this system cannot make the case
    bool saved;
    void (*check)(RowState&);
};
const Row kRows[] = {
    {"read-only attribute: the plain write would fail, so the save does",
     [](RowState&) {
         writeFile(cfg, kOld);
         return SetFileAttributesA(cfg.c_str(), FILE_ATTRIBUTE_READONLY) != 0;
     },
     false,
     [](RowState&) {
         EXPECT_EQ(readFile(cfg), kOld);
         SetFileAttributesA(cfg.c_str(), FILE_ATTRIBUTE_NORMAL);
     }},
    {"hidden attribute: kept",
     [](RowState&) {
         writeFile(cfg, kOld);
         return SetFileAttributesA(cfg.c_str(), FILE_ATTRIBUTE_HIDDEN) != 0;
     },
     true,
     [](RowState&) {
         EXPECT_EQ(readFile(cfg), newText());
         EXPECT_TRUE(attributes(cfg) & FILE_ATTRIBUTE_HIDDEN) << attributes(cfg);
     }},
    {"a folder at the name: left alone",
     [](RowState&) {
         writeFile(fs::path(cfg) / "inside", "keep");
         return true;
     },
     false, [](RowState&) { EXPECT_EQ(readFile(fs::path(cfg) / "inside"), "keep"); }},
    {"a link: written through to its target, and still a link",
     [](RowState&) {
         writeFile("real/settings.cfg", kOld);
         std::error_code ec;
         fs::create_symlink(fs::path("real\\settings.cfg"), cfg, ec);
         // Wine reports success and makes nothing.
         return !ec && fs::is_symlink(fs::symlink_status(cfg));
     },
     true,
     [](RowState&) {
         EXPECT_TRUE(fs::is_symlink(fs::symlink_status(cfg)));
         EXPECT_EQ(readFile("real/settings.cfg"), newText());
     }},
    // The holder lets others write but not delete: the move over it is
    // refused (after a few short tries), and the file is written in place.
    {"held by another program that lets it be written: rewritten in place",
     [](RowState& run) {
         writeFile(cfg, kOld);
         run.indexBefore = fileIndex(cfg);
         return run.hold(FILE_SHARE_READ | FILE_SHARE_WRITE);
     },
     true,
     [](RowState& run) {
         run.release();
         EXPECT_EQ(readFile(cfg), newText());
         EXPECT_EQ(fileIndex(cfg), run.indexBefore) << "the same file, written in place";
         EXPECT_FALSE(fs::exists(run.planned.names(cfg)[0])) << "no temporary was left";
     }},
    // The holder lets no one write: neither could the plain write.
    {"held by another program that lets no one write: kept",
     [](RowState& run) {
         writeFile(cfg, kOld);
         return run.hold(FILE_SHARE_READ);
     },
     false,
     [](RowState& run) {
         run.release();
         EXPECT_EQ(readFile(cfg), kOld);
     }},
    // The very name the save will draw, taken before it: only an
    // exclusive create steps around it to the next.
    {"a file planted at the exact name the save draws",
     [](RowState& run) {
         writeFile(cfg, kOld);
         writeFile(run.planned.names(cfg)[0], "precious");
         return true;
     },
     true,
     [](RowState& run) {
         EXPECT_EQ(readFile(run.planned.names(cfg)[0]), "precious");
         EXPECT_EQ(readFile(cfg), newText());
     }},
    {"stale temporaries of the file go; anything else stays",
     [](RowState&) {
         writeFile(cfg, kOld);
         oldTime(cfg + ".~kr0123456789abcdef.tmp");
         oldTime(cfg + ".4242-17.tmp");
         oldTime("other.tmp");
         oldTime(cfg + ".backup.tmp");
         return true;
     },
     true,
     [](RowState&) {
         EXPECT_EQ(readFile(cfg), newText());
         EXPECT_FALSE(fs::exists(cfg + ".~kr0123456789abcdef.tmp"));
         EXPECT_FALSE(fs::exists(cfg + ".4242-17.tmp"));
         EXPECT_TRUE(fs::exists("other.tmp"));
         EXPECT_TRUE(fs::exists(cfg + ".backup.tmp"));
     }},
};

}  // namespace windows_targets

class SafeWriteWindowsTargets : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SafeWriteWindowsTargets, Save)
{
    using namespace windows_targets;
    const Row& row = kRows[GetParam()];
    ScratchDir dir;
    RowState run;
    if (!row.setup(run))
        GTEST_SKIP() << row.what << ": this system cannot make the case";
    EXPECT_EQ(writeSettingsFile(cfg, kNew), row.saved);
    row.check(run);
}

INSTANTIATE_TEST_SUITE_P(, SafeWriteWindowsTargets, ::testing::Range<std::size_t>(0, std::size(windows_targets::kRows)),
                         [](const ::testing::TestParamInfo<std::size_t>& row) {
                             return testing_support::testNameOf(windows_targets::kRows[row.param].what);
                         });

#endif  // _WIN32

}  // namespace
