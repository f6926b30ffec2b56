// The mods-folder scan: every ".upk" file below the game's mods folder
// becomes a row of workshopMaps.
//
// Index:
//   - The mods folder
//   - File names
//   - Platform: testing the folder, listing a folder, narrow paths
//   - The walk
//
// The scan runs inside onLoad, which must return normally, so nothing here
// throws on a file-system error: a folder that cannot be listed is skipped,
// an entry that cannot be tested or named in the narrow encoding is passed
// over, and the rows found so far are kept.
#include "maps/workshop_scan.h"

#include "plugin/log.h"

#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// The mods folder
//-----------------------------------------------------------------------------

const fs::path& modsFolder()
{
#ifdef _WIN32
    static const fs::path folder =
        L"C:\\Program Files\\Epic Games\\rocketleague\\TAGame\\CookedPCConsole\\mods";
#else
    // Relative on purpose: a development host run with --dir finds it there.
    static const fs::path folder =
        "C:/Program Files/Epic Games/rocketleague/TAGame/CookedPCConsole/mods";
#endif
    return folder;
}

//-----------------------------------------------------------------------------
// File names
//-----------------------------------------------------------------------------

namespace {

// Length of a map file's name without its ".upk", or npos when the name has
// another extension or none. A leading dot does not start an extension, so
// ".upk" alone is not a map while ".Hidden.upk" is.
template <typename Char>
std::size_t mapStemLength(std::basic_string_view<Char> name)
{
    const std::size_t dot = name.rfind(Char('.'));
    if (dot == name.npos || dot == 0)
        return name.npos;
    const Char upk[] = {Char('.'), Char('u'), Char('p'), Char('k')};
    if (name.substr(dot) != std::basic_string_view<Char>(upk, 4))
        return name.npos;
    return dot;
}

}  // namespace

//-----------------------------------------------------------------------------
// Platform: testing the folder, listing a folder, narrow paths
//-----------------------------------------------------------------------------
// Each platform gives one `Entry` type and these operations on it:
//   testFolder(path)        what lies at the mods folder's path, links followed
//   listFolder(path, out)   the folder's entries in listing order ("." and ".." left out)
//   isRealFolder(entry)     a folder to walk into: not one reached through a link
//   mapRow(entry, row)      fills `row` when the entry is a map file
//   rootPath(folder)        the mods folder's path in the form listFolder takes
//   entryPath(entry)        the path to list when the entry is walked into
// The walk below is the same on every platform.

namespace {

enum class FolderTest { folder, missing, unknown };

#ifdef _WIN32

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

FolderTest testFolder(const fs::path& folder)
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
        return FolderTest::unknown;
    }
}

void listFolder(const std::wstring& folder, std::vector<Entry>& out)
{
    std::wstring prefix = folder;
    if (!prefix.empty() && prefix.back() != L'\\' && prefix.back() != L'/' && prefix.back() != L':')
        prefix += L'\\';
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileExW((prefix + L'*').c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        // dwReserved0 holds the reparse tag only for reparse points.
        const DWORD tag = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? found.dwReserved0 : 0;
        out.push_back({prefix + std::wstring(name), prefix.size(), found.dwFileAttributes, tag});
    } while (FindNextFileW(find, &found));
    FindClose(find);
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

// The narrow form in the code page the file APIs use (the active ANSI code
// page unless the process switched them to OEM); false when a character has
// no exact form there, since a lookalike would name another file.
bool toNarrow(std::wstring_view wide, std::string& narrow)
{
    narrow.clear();
    if (wide.empty())
        return true;
    const UINT codePage = AreFileApisANSI() ? GetACP() : GetOEMCP();
    const bool utf8 = codePage == CP_UTF8;
    // UTF-8 refuses the best-fit flag and the used-default report; it fails
    // outright on unpaired surrogates instead.
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* const usedDefaultOut = utf8 ? nullptr : &usedDefault;
    const int wideLength = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(codePage, flags, wide.data(), wideLength, nullptr, 0,
                                           nullptr, usedDefaultOut);
    if (length <= 0 || usedDefault)
        return false;
    narrow.resize(static_cast<std::size_t>(length));
    const int written = WideCharToMultiByte(codePage, flags, wide.data(), wideLength, narrow.data(),
                                            length, nullptr, usedDefaultOut);
    return written == length && !usedDefault;
}

bool mapRow(const Entry& entry, MapChoice& row)
{
    const std::wstring_view name = std::wstring_view(entry.path).substr(entry.nameStart);
    const std::size_t stem = mapStemLength(name);
    if (stem == name.npos || !isRegularFile(entry))
        return false;
    return toNarrow(entry.path, row.loadArg) && toNarrow(name.substr(0, stem), row.label);
}

const std::wstring& entryPath(const Entry& entry) { return entry.path; }
const std::wstring& rootPath(const fs::path& folder) { return folder.native(); }

#else  // POSIX

// The listing's entries carry the type that readdir reported, so is_symlink,
// is_directory and is_regular_file cost no call for them; only a link whose
// name ends in ".upk" is followed, by one stat.
using Entry = fs::directory_entry;

FolderTest testFolder(const fs::path& folder)
{
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (status.type() == fs::file_type::directory)
        return FolderTest::folder;
    // not_found also covers a missing folder above the path, or a file in its
    // place; any other error leaves the answer open.
    if (status.type() == fs::file_type::not_found)
        return FolderTest::missing;
    return ec ? FolderTest::unknown : FolderTest::missing;
}

void listFolder(const fs::path& folder, std::vector<Entry>& out)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(*it);
}

bool isRealFolder(const Entry& entry)
{
    std::error_code ec;
    return !entry.is_symlink(ec) && !ec && entry.is_directory(ec);
}

bool mapRow(const Entry& entry, MapChoice& row)
{
    // The file system's own bytes are the narrow form: nothing to convert.
    const std::string& path = entry.path().native();
    const std::size_t slash = path.rfind('/');
    const std::string_view name =
        std::string_view(path).substr(slash == path.npos ? 0 : slash + 1);
    const std::size_t stem = mapStemLength(name);
    if (stem == name.npos)
        return false;
    std::error_code ec;
    if (!entry.is_regular_file(ec))
        return false;
    row.loadArg = path;
    row.label = name.substr(0, stem);
    return true;
}

const fs::path& entryPath(const Entry& entry) { return entry.path(); }
const fs::path& rootPath(const fs::path& folder) { return folder; }

#endif

}  // namespace

//-----------------------------------------------------------------------------
// The walk
//-----------------------------------------------------------------------------

void scanWorkshopMaps(const fs::path& folder)
{
    workshopMaps.clear();

    const FolderTest test = testFolder(folder);
    if (test == FolderTest::missing)
        logLine("Mods folder not found");
    if (test != FolderTest::folder)
        return;

    // Depth first without recursion, so that no depth of folders can exhaust
    // the call stack; each folder is read whole and closed before its first
    // subfolder is opened, so no depth can exhaust open handles either.
    struct Level {
        std::vector<Entry> entries;
        std::size_t next = 0;
    };
    std::vector<Level> levels(1);
    listFolder(rootPath(folder), levels.back().entries);

    MapChoice row;
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.entries.size()) {
            levels.pop_back();
            continue;
        }
        const Entry& entry = level.entries[level.next++];
        if (isRealFolder(entry)) {
            // A folder's contents come right after it, before its next sibling.
            std::vector<Entry> inside;
            listFolder(entryPath(entry), inside);
            if (!inside.empty())
                levels.push_back({std::move(inside), 0});  // `level` and `entry` are stale past here
            continue;
        }
        if (mapRow(entry, row))
            workshopMaps.push_back(std::move(row));
    }
}
