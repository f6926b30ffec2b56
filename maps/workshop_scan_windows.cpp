// The scan's Windows half: the mods folder tested and listed through its own
// handle, read wide. A row's label is its name in UTF-8, as the page draws
// it; its load argument is its path in the narrow code page of the file
// APIs, which the game is given. The shared rules are in
// maps/workshop_scan.cpp.
//
// Index:
//   - The mods folder
//   - Testing the folder, listing a folder
//   - Names and paths
//   - The walk
#include "maps/workshop_scan.h"

#include "maps/narrow_paths_windows.h"
#include "maps/system_words_windows.h"
#include "maps/workshop_scan_internal.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <windows.h>

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// The mods folder
//-----------------------------------------------------------------------------

const fs::path& modsFolder()
{
    static const fs::path folder =
        L"C:\\Program Files\\Epic Games\\rocketleague\\TAGame\\CookedPCConsole\\mods";
    return folder;
}

//-----------------------------------------------------------------------------
// Testing the folder, listing a folder
//-----------------------------------------------------------------------------

namespace {

// The listing gives each entry's attributes and reparse tag, so only a link
// whose name ends in ".upk" costs another call (to follow it).
struct Entry {
    std::wstring path;      // as the walk met it: folder, '\', name
    std::size_t nameStart;  // where the name begins in `path`
    DWORD attributes;
    DWORD reparseTag;
};

bool isLink(DWORD attributes, DWORD reparseTag)
{
    // Symbolic links and junctions; other reparse points (deduplicated or
    // cloud-backed files and folders) are ordinary entries. No real reparse
    // point has the tag 0, but Wine lists a Unix symbolic link as a reparse
    // point with that tag: a link all the same.
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           (reparseTag == IO_REPARSE_TAG_SYMLINK || reparseTag == IO_REPARSE_TAG_MOUNT_POINT ||
            reparseTag == 0);
}

// Attributes of what `path` leads to, links followed; false when nothing can be reached.
bool targetAttributes(const std::wstring& path, DWORD& attributes, DWORD& error)
{
    // FILE_FLAG_BACKUP_SEMANTICS lets the call open folders too.
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    const bool ok = GetFileInformationByHandle(handle, &info) != 0;
    error = ok ? 0 : GetLastError();
    CloseHandle(handle);
    attributes = info.dwFileAttributes;
    return ok;
}

FolderTest testFolder(const fs::path& folder, std::string& reason)
{
    DWORD attributes = 0, error = 0;
    if (targetAttributes(folder.native(), attributes, error))
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FolderTest::folder : FolderTest::missing;
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:  // a file where a folder above the path should be
        return FolderTest::missing;
    default:
        // Something there that cannot be read: no access, a link loop.
        reason = systemWords(error);
        return FolderTest::unreadable;
    }
}

// False when the budget is spent and the listing is to stop.
bool addEntry(std::vector<Entry>& out, const std::wstring& prefix, std::wstring_view name,
              DWORD attributes, DWORD reparseTag, Budget& budget)
{
    if (name == L"." || name == L"..")
        return true;
    if (!budget.take())
        return false;
    const DWORD tag = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? reparseTag : 0;
    out.push_back({prefix + std::wstring(name), prefix.size(), attributes, tag});
    return true;
}

// By the folder's path, for a system that cannot list through a handle.
void listByPath(const std::wstring& prefix, std::vector<Entry>& out, Budget& budget)
{
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileExW((prefix + L'*').c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE)
        return;
    // dwReserved0 holds the reparse tag only for reparse points.
    while (addEntry(out, prefix, found.cFileName, found.dwFileAttributes, found.dwReserved0, budget) &&
           FindNextFileW(find, &found)) {
    }
    FindClose(find);
}

// Through the folder's own handle: what is listed is the folder that was
// checked, whatever happens to its path meanwhile. False when the system
// cannot list this way (nothing was listed then).
bool listByHandle(HANDLE folder, const std::wstring& prefix, std::vector<Entry>& out, Budget& budget)
{
    std::vector<ULONGLONG> storage(8 * 1024);  // 64 KiB, aligned as the records need
    unsigned char* const buffer = reinterpret_cast<unsigned char*>(storage.data());
    const DWORD bufferSize = static_cast<DWORD>(storage.size() * sizeof(ULONGLONG));
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    for (;;) {
        if (!GetFileInformationByHandleEx(folder, kind, buffer, bufferSize)) {
            const DWORD error = GetLastError();
            // The first call tells whether the system can list this way.
            return kind != FileIdBothDirectoryRestartInfo ||
                   (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED &&
                    error != ERROR_CALL_NOT_IMPLEMENTED && error != ERROR_INVALID_FUNCTION);
        }
        kind = FileIdBothDirectoryInfo;
        for (std::size_t at = 0;;) {
            const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
            const std::wstring_view name(info->FileName, info->FileNameLength / sizeof(WCHAR));
            // For a reparse point, EaSize holds its tag.
            if (!addEntry(out, prefix, name, info->FileAttributes, info->EaSize, budget))
                return true;
            if (info->NextEntryOffset == 0)
                break;
            at += info->NextEntryOffset;
        }
    }
}

// Lists `folder`, opened on its own handle. The mods folder itself may be a
// link (`followLink`); a folder below it is opened as itself and refused
// when it turned out to be a link or junction, as it may have become one
// since its parent was listed. The error that kept it from being opened, or 0.
DWORD listFolder(const std::wstring& folder, std::vector<Entry>& out, bool followLink, Budget& budget)
{
    std::wstring prefix = folder;
    if (!prefix.empty() && prefix.back() != L'\\' && prefix.back() != L'/' && prefix.back() != L':')
        prefix += L'\\';
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const HANDLE handle = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError();
    FILE_ATTRIBUTE_TAG_INFO tag{};
    const bool known = GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) != 0;
    if (!known) {
        // Without the tag, the attributes alone decide: any reparse point is refused.
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(handle, &info)) {
            const DWORD error = GetLastError();
            CloseHandle(handle);
            return error;
        }
        tag.FileAttributes = info.dwFileAttributes;
        tag.ReparseTag = 0;  // taken for a link, when it is a reparse point at all
    }
    const bool refused = !(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
                         (!followLink && isLink(tag.FileAttributes, tag.ReparseTag));
    if (!refused && !listByHandle(handle, prefix, out, budget))
        listByPath(prefix, out, budget);
    CloseHandle(handle);
    return 0;
}

bool isRealFolder(const Entry& entry)
{
    return (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) && !isLink(entry.attributes, entry.reparseTag);
}

bool isRegularFile(const Entry& entry)
{
    if (!isLink(entry.attributes, entry.reparseTag))
        return !(entry.attributes & FILE_ATTRIBUTE_DIRECTORY);
    DWORD attributes = 0, error = 0;
    return targetAttributes(entry.path, attributes, error) && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

//-----------------------------------------------------------------------------
// Names and paths
//-----------------------------------------------------------------------------

// A map file's row. A path the narrow code page cannot hold cannot be given
// to the game, but the map is the player's all the same: it is listed by its
// name, with no load argument, and counted, so that the page can say why it
// does not load.
bool mapRow(const Entry& entry, MapChoice& row, std::size_t& unloadable)
{
    const std::wstring_view name = std::wstring_view(entry.path).substr(entry.nameStart);
    const std::size_t stem = mapStemLength(name);
    if (stem == name.npos || !isRegularFile(entry))
        return false;
    toUtf8(name.substr(0, stem), row.label);
    if (!toNarrow(entry.path, row.loadArg)) {
        row.loadArg.clear();
        ++unloadable;
    }
    return true;
}

//-----------------------------------------------------------------------------
// The walk
//-----------------------------------------------------------------------------

// The root's error, or 0 (below it, a folder that cannot be listed is
// passed over). `unloadable` counts the rows listed without a load argument.
DWORD walk(const fs::path& folder, Budget& budget, MapList& rows, std::size_t& unloadable)
{
    // Depth first without recursion, so that no depth of folders can exhaust
    // the call stack; each folder is read whole and closed before its first
    // subfolder is opened, so no depth can exhaust open handles either.
    struct Level {
        std::vector<Entry> entries;
        std::size_t next = 0;
    };
    std::vector<Level> levels(1);
    const DWORD rootError = listFolder(folder.native(), levels.back().entries, true, budget);

    MapChoice row;
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.entries.size()) {
            levels.pop_back();
            continue;
        }
        const Entry& entry = level.entries[level.next++];
        if (isRealFolder(entry)) {
            // Past the limit nothing more is listed: the entries already
            // listed are still looked at, but no folder is entered.
            if (budget.stopped)
                continue;
            // A folder's contents come right after it, before its next sibling.
            std::vector<Entry> inside;
            listFolder(entry.path, inside, false, budget);
            if (!inside.empty())
                levels.push_back({std::move(inside), 0});  // `level` and `entry` are stale past here
            continue;
        }
        if (mapRow(entry, row, unloadable))
            rows.push_back(std::move(row));
    }
    return rootError;
}

}  // namespace

WalkOutcome walkModsFolder(const fs::path& folder, std::size_t entryLimit, MapList& rows)
{
    WalkOutcome outcome;
    outcome.test = testFolder(folder, outcome.reason);
    if (outcome.test != FolderTest::folder)
        return outcome;
    Budget budget{entryLimit, false};
    const DWORD rootError = walk(folder, budget, rows, outcome.unloadable);
    outcome.stopped = budget.stopped;
    if (rootError != 0) {
        outcome.test = FolderTest::unreadable;
        outcome.reason = systemWords(rootError);
    }
    return outcome;
}
