// The mods-folder scan, on real folders, files and links in a scratch directory.
#include "fixture.h"

#include "maps/map_choice.h"
#include "maps/workshop_scan.h"
#include "maps/workshop_scan_internal.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using testing_support::ScratchDir;
using testing_support::testNameOf;
using testing_support::writeFile;

namespace fs = std::filesystem;

namespace {

// Paths in the tables are relative to the scratch directory and use '/'.
struct Tree {
    fs::path root;

    void file(const std::string& rel) const { writeFile(root / rel, "upk"); }
    void folder(const std::string& rel) const { fs::create_directories(root / rel); }
    // Links may be refused (Windows without the privilege); the case is then skipped.
    bool fileLink(const std::string& rel, const std::string& target) const
    {
        std::error_code ec;
        fs::create_directories((root / rel).parent_path(), ec);
        fs::create_symlink(fs::path(target).make_preferred(), root / rel, ec);
        return !ec;
    }
    bool folderLink(const std::string& rel, const std::string& target) const
    {
        std::error_code ec;
        fs::create_directories((root / rel).parent_path(), ec);
        fs::create_directory_symlink(fs::path(target).make_preferred(), root / rel, ec);
        return !ec;
    }
};

// The walk's order as the file system lists folders: each folder's entries
// in listing order, a folder's contents right after it, links not entered.
void listingOrder(const fs::path& folder, const std::string& prefix, int depth,
                  std::vector<std::string>& out)
{
    if (depth > 16)
        return;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        out.push_back(prefix + name);
        if (!entry.is_symlink() && entry.is_directory())
            listingOrder(entry.path(), prefix + name + "/", depth + 1, out);
    }
}

struct Row {
    std::string rel;  // below the scanned folder, '/'-separated
    std::string label;
};

// The rows the scan should give for `want`, in walk order.
MapList expectedRows(const fs::path& folder, std::vector<Row> want)
{
    std::vector<std::string> order;
    listingOrder(folder, "", 0, order);
    const auto position = [&](const Row& row) {
        return std::find(order.begin(), order.end(), row.rel) - order.begin();
    };
    std::stable_sort(want.begin(), want.end(),
                     [&](const Row& a, const Row& b) { return position(a) < position(b); });
    MapList rows;
    const char separator = static_cast<char>(fs::path::preferred_separator);
    for (const Row& row : want) {
        std::string rel = row.rel;
        std::replace(rel.begin(), rel.end(), '/', separator);
        rows.push_back({folder.string() + separator + rel, row.label});
    }
    return rows;
}

void seedStaleRow() { workshopMaps = {{"stale", "stale"}}; }

// The scan's entry limit lowered for a while, so that a few entries show
// where it stops.
class EntryLimit {
public:
    explicit EntryLimit(std::size_t limit) : previous_(scanEntryLimit) { scanEntryLimit = limit; }
    ~EntryLimit() { scanEntryLimit = previous_; }

private:
    std::size_t previous_;
};

// Rows as "loadArg | label" lines, so that a failure shows them whole.
std::vector<std::string> describe(const MapList& rows)
{
    std::vector<std::string> out;
    for (const MapChoice& row : rows)
        out.push_back(row.loadArg + " | " + row.label);
    return out;
}

//-----------------------------------------------------------------------------
// The table: a tree, a scan of "mods" (or `scan`), the rows and log it gives
//-----------------------------------------------------------------------------

struct Case {
    const char* what;
    std::function<bool(const Tree&)> build;  // false: the platform cannot make this tree
    std::vector<Row> want;
    bool notFound = false;
    const char* scan = "mods";
    std::size_t limit = kScanEntryLimit;  // entries the scan may list
    bool stopped = false;                 // it stops at the limit
    const char* unreadable = "";          // why the folder cannot be read, as the page shows it
};

const Case kCases[] = {
    // nothing at the path at all
    {"no mods folder", [](const Tree&) { return true; }, {}, true},
    {"a folder above it missing", [](const Tree& t) { t.folder("other"); return true; }, {}, true,
     "gone/mods"},
    {"a file in place of a folder above it",
     [](const Tree& t) { t.file("file.txt"); return true; }, {}, true, "file.txt/mods"},
    {"a file at its path", [](const Tree& t) { t.file("mods"); return true; }, {}, true},
    // links at the mods path are followed for the test
    {"a broken link at its path", [](const Tree& t) { return t.folderLink("mods", "nowhere"); },
     {}, true},
    {"a link to a file at its path",
     [](const Tree& t) { t.file("real.txt"); return t.fileLink("mods", "real.txt"); }, {}, true},
    // ... and a link to a folder is walked, under the link's own path
#ifndef _WIN32
    // something there, but it cannot be read: said why, for the page
    {"a link loop at its path", [](const Tree& t) { return t.folderLink("mods", "mods"); }, {}, false,
     "mods", kScanEntryLimit, false, "Too many levels of symbolic links"},
#endif
    {"a link to a folder at its path",
     [](const Tree& t) {
         t.file("real/Arena.upk");
         t.file("real/Inner/Deep.upk");
         return t.folderLink("mods", "real");
     },
     {{"Arena.upk", "Arena"}, {"Inner/Deep.upk", "Deep"}}},
    {"empty", [](const Tree& t) { t.folder("mods"); return true; }, {}},
    {"only empty folders and other files",
     [](const Tree& t) {
         t.folder("mods/A/B");
         t.file("mods/readme.txt");
         return true;
     },
     {}},
    {"one map directly inside", [](const Tree& t) { t.file("mods/Arena.upk"); return true; },
     {{"Arena.upk", "Arena"}}},
    {"a map two folders down", [](const Tree& t) { t.file("mods/A/B/Arena.upk"); return true; },
     {{"A/B/Arena.upk", "Arena"}}},
    // the extension starts at the last dot, unless that dot opens the name
    {"dots in names",
     [](const Tree& t) {
         t.file("mods/Arena.night.upk");
         t.file("mods/.Hidden.upk");
         t.file("mods/..upk");
         t.file("mods/Spaced Out Arena.upk");
         return true;
     },
     {{"Arena.night.upk", "Arena.night"},
      {".Hidden.upk", ".Hidden"},
      {"..upk", "."},
      {"Spaced Out Arena.upk", "Spaced Out Arena"}}},
    // near misses give no row; a folder named like a map is still walked
    {"names that are not maps",
     [](const Tree& t) {
         t.file("mods/Arena.UPK");
         t.file("mods/Arena.Upk");
         t.file("mods/Arena.upk.bak");
         t.file("mods/.upk");
         t.file("mods/Arenaupk");
         t.file("mods/Arena.");
         t.file("mods/Maps.upk/Inside.upk");
         return true;
     },
     {{"Maps.upk/Inside.upk", "Inside"}}},
    {"the same name in two folders",
     [](const Tree& t) {
         t.file("mods/A/Arena.upk");
         t.file("mods/B/Arena.upk");
         t.file("mods/Arena.upk");
         return true;
     },
     {{"A/Arena.upk", "Arena"}, {"B/Arena.upk", "Arena"}, {"Arena.upk", "Arena"}}},
    // the order is the listing's, every folder's contents before its next sibling
    // (the rows are listed here in any order; expectedRows puts them in walk order)
    {"a bushy tree",
     [](const Tree& t) {
         for (const char* f : {"a", "b", "c", "d"}) {
             t.file(std::string("mods/") + f + ".upk");
             t.file(std::string("mods/") + f + "/x.upk");
             t.file(std::string("mods/") + f + "/" + f + "/y.upk");
         }
         return true;
     },
     {{"a.upk", "a"}, {"b.upk", "b"}, {"c.upk", "c"}, {"d.upk", "d"},
      {"a/x.upk", "x"}, {"b/x.upk", "x"}, {"c/x.upk", "x"}, {"d/x.upk", "x"},
      {"a/a/y.upk", "y"}, {"b/b/y.upk", "y"}, {"c/c/y.upk", "y"}, {"d/d/y.upk", "y"}}},
    {"hidden folders are walked",
     [](const Tree& t) { t.file("mods/.cache/Secret.upk"); return true; },
     {{".cache/Secret.upk", "Secret"}}},
    // folders reached through links are met but not entered
    {"links to folders",
     [](const Tree& t) {
         t.file("outside/Far.upk");
         t.file("mods/Real/Near.upk");
         return t.folderLink("mods/Far", "../outside") && t.folderLink("mods/Alias", "Real");
     },
     {{"Real/Near.upk", "Near"}}},
    // a link to a map file is one, under the link's name
    {"links to files",
     [](const Tree& t) {
         t.file("outside/Target.upk");
         t.folder("outside/Folder");
         return t.fileLink("mods/Alias.upk", "../outside/Target.upk") &&
                t.fileLink("mods/Alias.txt", "../outside/Target.upk") &&
                t.folderLink("mods/Folder.upk", "../outside/Folder");
     },
     {{"Alias.upk", "Alias"}}},
    {"a broken link",
     [](const Tree& t) {
         t.file("mods/Here.upk");
         return t.fileLink("mods/Gone.upk", "nowhere.upk");
     },
     {{"Here.upk", "Here"}}},
    {"link loops",
     [](const Tree& t) {
         t.file("mods/A/In.upk");
         return t.folderLink("mods/A/up", "..") && t.folderLink("mods/self", ".") &&
                t.fileLink("mods/Loop.upk", "Loop.upk");
     },
     {{"A/In.upk", "In"}}},
    // The limit counts every entry listed, "." and ".." not. Exactly at the
    // limit the walk is whole; one more, and it stops: the entries already
    // listed are still looked at, but no folder is entered.
    {"as many entries as the limit",
     [](const Tree& t) {
         t.file("mods/a.upk");
         t.file("mods/b.upk");
         t.file("mods/A/c.upk");
         return true;
     },
     {{"a.upk", "a"}, {"b.upk", "b"}, {"A/c.upk", "c"}}, false, "mods", 4},
    {"one entry past the limit",
     [](const Tree& t) {
         t.file("mods/a.upk");
         t.file("mods/b.upk");
         t.file("mods/A/c.upk");
         return true;
     },
     {{"a.upk", "a"}, {"b.upk", "b"}}, false, "mods", 3, true},
#ifndef _WIN32
    // names are the file system's bytes, valid UTF-8 or not
    {"names that are not UTF-8",
     [](const Tree& t) { t.file("mods/\xff\xfe/Ar\xe9na.upk"); return true; },
     {{"\xff\xfe/Ar\xe9na.upk", "Ar\xe9na"}}},
#endif
};

// Each row is a test of its own, so that one the system cannot make here (a
// link, where links are refused) is reported skipped.
class WorkshopScanCases : public ::testing::TestWithParam<std::size_t> {};

TEST_P(WorkshopScanCases, Scan)
{
    const Case& c = kCases[GetParam()];
    ScratchDir dir;
    const Tree tree{dir.path()};
    if (!c.build(tree))
        GTEST_SKIP() << c.what << ": links cannot be made here";
    const fs::path folder = dir.path() / c.scan;
    const bool nothing = c.notFound || *c.unreadable != '\0';
    const MapList want = nothing ? MapList{} : expectedRows(folder, c.want);

    const EntryLimit limit(c.limit);
    seedStaleRow();
    const WorkshopScanResult result = scanWorkshopMaps(folder);

    EXPECT_EQ(describe(workshopMaps), describe(want));
    EXPECT_EQ(result.missing, c.notFound);
    EXPECT_EQ(result.stoppedAfter, c.stopped ? c.limit : 0);
    EXPECT_EQ(result.unreadable, c.unreadable);
    workshopMaps.clear();
}

INSTANTIATE_TEST_SUITE_P(, WorkshopScanCases, ::testing::Range<std::size_t>(0, std::size(kCases)),
                         [](const ::testing::TestParamInfo<std::size_t>& row) { return testNameOf(kCases[row.param].what); });

// The default path is relative on this platform: the working directory's copy.
#ifndef _WIN32
TEST(WorkshopScan, DefaultFolderIsUnderTheWorkingDirectory)
{
    ScratchDir dir;
    const std::string mods = "C:/Program Files/Epic Games/rocketleague/TAGame/CookedPCConsole/mods";
    EXPECT_EQ(modsFolder().string(), mods);
    EXPECT_EQ(scanWorkshopMaps(), (WorkshopScanResult{.missing = true, .stoppedAfter = 0, .unreadable = {}}));

    writeFile(mods + "/Lethamyr/Ring.upk", "upk");
    EXPECT_EQ(scanWorkshopMaps(), WorkshopScanResult{});
    EXPECT_EQ(describe(workshopMaps), std::vector<std::string>{mods + "/Lethamyr/Ring.upk | Ring"});
    workshopMaps.clear();
}
#endif

//-----------------------------------------------------------------------------
// Trees the table cannot hold
//-----------------------------------------------------------------------------

// A chain of folders named "d" below `top`, made and removed level by level
// from inside, since its full path is too long for the file system to take in
// one go. The whole of `top` goes with it.
class DeepChain {
public:
    DeepChain(const fs::path& top, int levels, const std::function<void(int)>& atLevel)
        : top_(top), levels_(levels)
    {
        const fs::path previous = fs::current_path();
        fs::create_directories(top_);
        fs::current_path(top_);
        for (int level = 1; level <= levels_; ++level) {
            fs::create_directory("d");
            fs::current_path("d");
            atLevel(level);
        }
        fs::current_path(previous);
    }
    ~DeepChain()
    {
        std::error_code ec;
        const fs::path previous = fs::current_path(ec);
        fs::current_path(top_, ec);
        for (int level = 1; level < levels_ && !ec; ++level)
            fs::current_path("d", ec);
        for (int level = levels_; level >= 1; --level) {
            fs::remove_all("d", ec);
            fs::current_path("..", ec);
        }
        fs::current_path(previous, ec);
        fs::remove_all(top_, ec);
    }

private:
    fs::path top_;
    int levels_;
};

// Far deeper than any path the file system can open in one go. On Windows
// the levels it can open give their maps and the rest is skipped; elsewhere
// the walk goes folder by folder and finds the deepest map too. (What depth
// costs is measured by the benchmark rows ScanDeepChain/1000 and /3000 in
// bench/workshop_scan_bench.cpp, which print their ratio.)
TEST(WorkshopScan, VeryDeepTree)
{
#ifdef _WIN32
    constexpr int kLevels = 90, kMiddle = 50;  // the working directory stops at MAX_PATH
#else
    constexpr int kLevels = 3000, kMiddle = 500;  // past PATH_MAX (4096) with any scratch path
#endif
    ScratchDir dir;
    fs::path mods = dir.path() / "mods";
#ifndef _WIN32
    // Each folder removed costs about a millisecond on a journalled disk;
    // memory-backed storage, where there is some, keeps the test quick.
    if (std::error_code ec; fs::is_directory("/dev/shm", ec))
        mods = "/dev/shm/kestrune-deep-" + std::to_string(getpid());
#endif
    const DeepChain chain(mods, kLevels, [&](int level) {
        if (level == kMiddle || level == kLevels)
            writeFile("Arena.upk", "upk");
        // A side folder, met before or after the chain below it as the
        // listing has it: after, the walk must find its way back up to it.
        if (level == kMiddle)
            writeFile("e/Side.upk", "upk");
    });

    writeFile(mods / "Top.upk", "upk");

    seedStaleRow();
    const WorkshopScanResult result = scanWorkshopMaps(mods);
    const char separator = static_cast<char>(fs::path::preferred_separator);
    std::string middle = mods.string();
    for (int level = 1; level <= kMiddle; ++level)
        middle += std::string(1, separator) + "d";
    const auto has = [&](const std::string& loadArg) {
        return std::any_of(workshopMaps.begin(), workshopMaps.end(),
                           [&](const MapChoice& row) { return row.loadArg == loadArg; });
    };
    EXPECT_TRUE(has((mods / "Top.upk").string()));
    EXPECT_TRUE(has(middle + separator + "Arena.upk"));
    EXPECT_TRUE(has(middle + separator + "e" + separator + "Side.upk"));
#ifndef _WIN32
    std::string deepest = middle;
    for (int level = kMiddle + 1; level <= kLevels; ++level)
        deepest += std::string(1, separator) + "d";
    EXPECT_TRUE(has(deepest + separator + "Arena.upk"));
    EXPECT_EQ(workshopMaps.size(), 4u);
#endif
    EXPECT_FALSE(has("stale"));
    EXPECT_EQ(result, WorkshopScanResult{});
    workshopMaps.clear();
}

#ifndef _WIN32
// Runs `body` in a child process as an ordinary user (tests run as root, who
// may list anything) and returns what it wrote to the pipe.
std::string asOrdinaryUser(const std::function<std::string()>& body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        const std::string out = body();
        const ssize_t written = write(fds[1], out.data(), out.size());
        _exit(written == static_cast<ssize_t>(out.size()) ? 0 : 4);
    }
    close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed: " + std::to_string(status);
    return out;
}

std::string scanAndDescribe(const fs::path& folder)
{
    const WorkshopScanResult result = scanWorkshopMaps(folder);
    std::string out;
    for (const std::string& line : describe(workshopMaps))
        out += line + "\n";
    if (result.missing)
        out += "not found\n";
    if (result.stoppedAfter != 0)
        out += "stopped after " + std::to_string(result.stoppedAfter) + "\n";
    if (!result.unreadable.empty())
        out += "cannot be read: " + result.unreadable + "\n";
    return out;
}

// A folder that cannot be listed is skipped; its siblings still give rows.
// A mods folder that cannot be listed, or whose parent cannot be searched,
// gives an empty list without a log line (something may be there), and the
// page is told why.
TEST(WorkshopScan, FoldersThatCannotBeListed)
{
    ScratchDir dir;
    writeFile("mods/Top.upk", "upk");
    writeFile("mods/Locked/Secret.upk", "upk");
    writeFile("mods/Locked/Inner/Deeper.upk", "upk");
    writeFile("mods/Open/Here.upk", "upk");
    writeFile("mods/Open/Zed.upk", "upk");
    writeFile("closed/Arena.upk", "upk");
    writeFile("hidden-away/mods/Arena.upk", "upk");
    const fs::path mods = dir.path() / "mods";
    const MapList want = expectedRows(
        mods, {{"Top.upk", "Top"}, {"Open/Here.upk", "Here"}, {"Open/Zed.upk", "Zed"}});
    std::string wantText;
    for (const std::string& line : describe(want))
        wantText += line + "\n";

    fs::permissions(mods / "Locked", fs::perms::none);
    fs::permissions("closed", fs::perms::none);
    fs::permissions("hidden-away", fs::perms::none);

    EXPECT_EQ(asOrdinaryUser([&] { return scanAndDescribe(mods); }), wantText);
    EXPECT_EQ(asOrdinaryUser([&] { return scanAndDescribe(dir.path() / "closed"); }),
              "cannot be read: Permission denied\n");
    EXPECT_EQ(asOrdinaryUser([&] { return scanAndDescribe(dir.path() / "hidden-away/mods"); }),
              "cannot be read: Permission denied\n");

    for (const char* path : {"mods/Locked", "closed", "hidden-away"})
        fs::permissions(path, fs::perms::owner_all);
}

// The limit itself, 100,000 entries, on a folder of that many maps and one
// more: the scan stops, keeps the maps met before and says so; without the
// one more it is whole and says nothing.
TEST(WorkshopScan, StopsAfterOneHundredThousandEntries)
{
    ScratchDir dir;
    fs::path mods = dir.path() / "mods";
    // Memory-backed storage, where there is some, keeps the making quick.
    if (std::error_code ec; fs::is_directory("/dev/shm", ec))
        mods = "/dev/shm/kestrune-limit-" + std::to_string(getpid());
    struct Removed {
        fs::path folder;
        ~Removed()
        {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    } removed{mods};  // also when a check below ends the test early
    fs::remove_all(mods);
    fs::create_directories(mods);
    char name[32];
    for (std::size_t i = 0; i <= kScanEntryLimit; ++i) {
        std::snprintf(name, sizeof name, "%06zu.upk", i);
        const int fd = ::open((mods / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }

    WorkshopScanResult result = scanWorkshopMaps(mods);
    EXPECT_EQ(workshopMaps.size(), kScanEntryLimit);
    EXPECT_EQ(result, (WorkshopScanResult{.missing = false, .stoppedAfter = 100000, .unreadable = {}}));

    fs::remove(mods / "000000.upk");
    result = scanWorkshopMaps(mods);
    EXPECT_EQ(workshopMaps.size(), kScanEntryLimit);
    EXPECT_EQ(result, WorkshopScanResult{});
    workshopMaps.clear();
}
#endif

}  // namespace
