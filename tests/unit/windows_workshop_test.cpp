// The mods-folder scan on Windows: the absolute folder on drive C:, narrow
// names in the active code page, and links made with Windows' own calls.
#if defined(_WIN32)

#include "fixture.h"

#include "maps/map_choice.h"
#include "maps/workshop_scan.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

using testing_support::ScratchDir;

namespace fs = std::filesystem;

namespace {

constexpr const char* kMods = "C:\\Program Files\\Epic Games\\rocketleague\\TAGame\\CookedPCConsole\\mods";

// Made through the wide API, so that any name can be written.
void touch(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << "cannot create " << file.string();
    CloseHandle(handle);
}

// "loadArg | label", sorted: the walk's order is the file system's, which
// these tests leave alone.
std::vector<std::string> sortedRows()
{
    std::vector<std::string> out;
    for (const MapChoice& row : workshopMaps)
        out.push_back(row.loadArg + " | " + row.label);
    std::sort(out.begin(), out.end());
    return out;
}

bool isReparsePoint(const fs::path& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

//-----------------------------------------------------------------------------
// The mods folder on drive C:
//-----------------------------------------------------------------------------

// Removes the game's folder tree that the test made, also when it fails.
class GameFolder {
public:
    GameFolder() : root_(L"C:\\Program Files\\Epic Games") { existed_ = fs::exists(root_); }
    ~GameFolder()
    {
        std::error_code ec;
        if (!existed_)
            fs::remove_all(root_, ec);
    }
    // A real installation is never written to.
    bool existed() const { return existed_; }

private:
    fs::path root_;
    bool existed_;
};

TEST(WindowsWorkshop, ModsFolderIsTheAbsolutePathOnDriveC)
{
    EXPECT_EQ(modsFolder().string(), kMods);
    EXPECT_TRUE(modsFolder().is_absolute());

    const GameFolder game;
    if (game.existed())
        GTEST_SKIP() << "C:\\Program Files\\Epic Games exists here; the test does not touch it";

    EXPECT_EQ(scanWorkshopMaps(), (WorkshopScanResult{.missing = true, .stoppedAfter = 0, .unreadable = {}}));

    const fs::path mods = kMods;
    touch(mods / "Arena.upk");
    touch(mods / "Lethamyr" / "Speed Jump" / "Ring.upk");
    EXPECT_EQ(scanWorkshopMaps(), WorkshopScanResult{});
    // Backslashes throughout: the folder's own, then one before each level.
    const std::vector<std::string> want = {
        std::string(kMods) + "\\Arena.upk | Arena",
        std::string(kMods) + "\\Lethamyr\\Speed Jump\\Ring.upk | Ring",
    };
    EXPECT_EQ(sortedRows(), want);
    workshopMaps.clear();
}

//-----------------------------------------------------------------------------
// Names in the narrow code page
//-----------------------------------------------------------------------------

// Labels are the names in UTF-8, read wide; the load argument is the path in
// the active code page. A path with a character that code page lacks cannot
// be given to the host as a narrow path: its map is listed by its name all
// the same, with no load argument, counted, and the scan goes on.
TEST(WindowsWorkshop, NamesAreUtf8AndPathsOutsideTheCodePageAreCounted)
{
    const UINT codePage = GetACP();
    if (codePage != 1252 && codePage != CP_UTF8)
        GTEST_SKIP() << "the table knows code pages 1252 and UTF-8, not " << codePage;
    const bool utf8 = codePage == CP_UTF8;

    struct Row {
        const wchar_t* file;  // below the scanned folder
        const char* cp1252;   // its narrow path below the folder in code page 1252; null: none
        const char* utf8;     // the same in UTF-8
        const char* label;    // in UTF-8, whatever the code page
    };
    const Row rows[] = {
        {L"Before.upk", "Before.upk", "Before.upk", "Before"},
        // in code page 1252 as its one byte E9
        {L"Caf\u00e9.upk", "Caf\xe9.upk", "Caf\xc3\xa9.upk", "Caf\xc3\xa9"},
        {L"\u00dcber.upk", "\xdc" "ber.upk", "\xc3\x9c" "ber.upk", "\xc3\x9c" "ber"},
        // Japanese: outside code page 1252
        {L"\u65e5\u672c.upk", nullptr, "\xe6\x97\xa5\xe6\x9c\xac.upk", "\xe6\x97\xa5\xe6\x9c\xac"},
        // in a folder outside it: the file's own name fits, its path does not
        {L"\u65e5\u672c\\Inside.upk", nullptr, "\xe6\x97\xa5\xe6\x9c\xac\\Inside.upk", "Inside"},
        // outside the Basic Multilingual Plane (a surrogate pair)
        {L"\U0001f3ce.upk", nullptr, "\xf0\x9f\x8f\x8e.upk", "\xf0\x9f\x8f\x8e"},
        {L"After.upk", "After.upk", "After.upk", "After"},
    };

    ScratchDir dir;
    const fs::path mods = dir.path() / "mods";  // plain ASCII
    std::vector<std::string> want;
    std::size_t unloadable = 0;
    for (const Row& row : rows) {
        touch(mods / row.file);
        const char* rel = utf8 ? row.utf8 : row.cp1252;
        if (!rel)
            ++unloadable;
        want.push_back((rel ? mods.string() + "\\" + rel : std::string()) + " | " + row.label);
    }
    std::sort(want.begin(), want.end());

    WorkshopScanResult result;
    result.unloadable = unloadable;
    EXPECT_EQ(scanWorkshopMaps(mods), result);
    EXPECT_EQ(sortedRows(), want);
    workshopMaps.clear();
}

//-----------------------------------------------------------------------------
// Links made with Windows' own calls
//-----------------------------------------------------------------------------

// The reparse data of a junction (a mount point) to `target`.
bool makeJunction(const fs::path& link, const fs::path& target)
{
    if (!CreateDirectoryW(link.c_str(), nullptr))
        return false;
    const std::wstring substitute = L"\\??\\" + target.wstring();
    const std::wstring print = target.wstring();
    struct {
        DWORD tag;
        WORD dataLength, reserved;
        WORD substituteOffset, substituteLength, printOffset, printLength;
        wchar_t paths[1024];
    } buffer = {};
    if (substitute.size() + print.size() + 2 > 1024)
        return false;
    buffer.tag = IO_REPARSE_TAG_MOUNT_POINT;
    buffer.substituteLength = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    buffer.printOffset = static_cast<WORD>((substitute.size() + 1) * sizeof(wchar_t));
    buffer.printLength = static_cast<WORD>(print.size() * sizeof(wchar_t));
    std::memcpy(buffer.paths, substitute.c_str(), substitute.size() * sizeof(wchar_t));
    std::memcpy(buffer.paths + substitute.size() + 1, print.c_str(), print.size() * sizeof(wchar_t));
    buffer.dataLength = static_cast<WORD>(8 + (substitute.size() + print.size() + 2) * sizeof(wchar_t));

    const HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD returned = 0;
    const BOOL ok = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, &buffer, buffer.dataLength + 8,
                                    nullptr, 0, &returned, nullptr);
    CloseHandle(handle);
    return ok && isReparsePoint(link);
}

bool makeFolderSymlink(const fs::path& link, const fs::path& target)
{
    // Without the privilege, only developer mode lets an ordinary user do this.
    constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY | kUnprivileged);
    // Wine 8 reports success without making anything: look.
    return isReparsePoint(link);
}

struct LinkKind {
    const char* what;
    bool (*make)(const fs::path& link, const fs::path& target);
};
const LinkKind kLinkKinds[] = {
    {"junction", makeJunction},
    {"folder symbolic link", makeFolderSymlink},
};

// Each kind a test of its own: one the system cannot make is reported skipped.
class WindowsWorkshopLinks : public ::testing::TestWithParam<std::size_t> {};

TEST_P(WindowsWorkshopLinks, FoldersReachedThroughThemAreNotEntered)
{
    const LinkKind& kind = kLinkKinds[GetParam()];
    ScratchDir dir;
    const fs::path mods = dir.path() / "mods";
    touch(mods / "Own.upk");
    touch(dir.path() / "elsewhere" / "Linked.upk");
    // Wine cannot make either kind; the scenario workshop_links shows a
    // Unix symbolic link instead.
    if (!kind.make(mods / "Shortcut", dir.path() / "elsewhere"))
        GTEST_SKIP() << kind.what << ": cannot be made here";
    scanWorkshopMaps(mods);
    EXPECT_EQ(sortedRows(), std::vector<std::string>{(mods / "Own.upk").string() + " | Own"});
    workshopMaps.clear();
}

INSTANTIATE_TEST_SUITE_P(, WindowsWorkshopLinks, ::testing::Range<std::size_t>(0, std::size(kLinkKinds)),
                         [](const ::testing::TestParamInfo<std::size_t>& row) {
                             return testing_support::testNameOf(kLinkKinds[row.param].what);
                         });

}  // namespace

#endif  // _WIN32
