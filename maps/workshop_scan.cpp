// The mods-folder scan: every ".upk" file below the game's mods folder
// becomes a row of workshopMaps.
//
// Index:
//   - The mods folder
//   - File names
//   - Platform: Windows (entries listed by handle, narrow paths); POSIX (the
//     walk by directory descriptors)
//   - The walk
//
// The scan runs inside onLoad, which must return normally, so nothing here
// throws on a file-system error: a folder that cannot be listed is skipped,
// an entry that cannot be tested or named in the narrow encoding is passed
// over, and the rows found so far are kept. Out of memory, the list is left
// empty.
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
#else
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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
// On Windows, one `Entry` type and these operations on it:
//   testFolder(path)        what lies at the mods folder's path, links followed
//   listFolder(path, out, followLink)  the folder's entries in listing order ("." and ".." left out)
//   isRealFolder(entry)     a folder to walk into: not one reached through a link
//   mapRow(entry, row)      fills `row` when the entry is a map file
//   rootPath(folder)        the mods folder's path in the form listFolder takes
//   entryPath(entry)        the path to list when the entry is walked into
// POSIX walks by descriptors instead (below).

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

void addEntry(std::vector<Entry>& out, const std::wstring& prefix, std::wstring_view name,
              DWORD attributes, DWORD reparseTag)
{
    if (name == L"." || name == L"..")
        return;
    const DWORD tag = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? reparseTag : 0;
    out.push_back({prefix + std::wstring(name), prefix.size(), attributes, tag});
}

// By the folder's path, for a system that cannot list through a handle.
void listByPath(const std::wstring& prefix, std::vector<Entry>& out)
{
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileExW((prefix + L'*').c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        // dwReserved0 holds the reparse tag only for reparse points.
        addEntry(out, prefix, found.cFileName, found.dwFileAttributes, found.dwReserved0);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// Through the folder's own handle: what is listed is the folder that was
// checked, whatever happens to its path meanwhile. False when the system
// cannot list this way (nothing was listed then).
bool listByHandle(HANDLE folder, const std::wstring& prefix, std::vector<Entry>& out)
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
            addEntry(out, prefix, name, info->FileAttributes, info->EaSize);
            if (info->NextEntryOffset == 0)
                break;
            at += info->NextEntryOffset;
        }
    }
}

// Lists `folder`, opened on its own handle. The mods folder itself may be a
// link (`followLink`); a folder below it is opened as itself and refused
// when it turned out to be a link or junction, as it may have become one
// since its parent was listed.
void listFolder(const std::wstring& folder, std::vector<Entry>& out, bool followLink)
{
    std::wstring prefix = folder;
    if (!prefix.empty() && prefix.back() != L'\\' && prefix.back() != L'/' && prefix.back() != L':')
        prefix += L'\\';
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const HANDLE handle = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    const bool known = GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) != 0;
    if (!known) {
        // Without the tag, the attributes alone decide: any reparse point is refused.
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(handle, &info)) {
            CloseHandle(handle);
            return;
        }
        tag.FileAttributes = info.dwFileAttributes;
        tag.ReparseTag = 0;  // taken for a link, when it is a reparse point at all
    }
    const bool refused = !(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
                         (!followLink && isLink(tag.FileAttributes, tag.ReparseTag));
    if (!refused && !listByHandle(handle, prefix, out))
        listByPath(prefix, out);
    CloseHandle(handle);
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

// The walk holds a descriptor for each folder it is inside of and opens every
// subfolder by name relative to it, never by its full path: the cost of a
// folder does not grow with its depth, no depth is too long for a path, and
// an entry swapped for a link between the listing and the opening is refused
// by the opening itself (O_NOFOLLOW). The full path is built only for the
// rows, in one buffer that grows and shrinks with the walk.

// Descriptors held at most: deeper than this, the folders farthest up are
// closed and opened again through ".." from their child when the walk comes
// back, checked to be the same folder.
constexpr std::size_t kOpenLevels = 32;

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;

struct Folder {
    DIR* dir = nullptr;          // the listing's stream, kept while fd is its descriptor
    int fd = -1;                 // -1 when it needs none, or while closed to spare descriptors
    dev_t device = 0;            // recorded when fd is closed to spare it
    ino_t inode = 0;
    bool spared = false;         // fd was closed to spare it and may be opened again
    std::size_t pathLength = 0;  // the folder's path is the walk's path buffer up to here
    std::string names;           // the entries' names, each ended by '\0'
    std::vector<std::pair<std::size_t, unsigned char>> entries;  // name offset, d_type
    std::size_t next = 0;        // the next entry to visit
};

FolderTest openRoot(const fs::path& folder, int& fd)
{
    // Links are followed here: the mods folder itself may be one.
    fd = ::open(folder.c_str(), kOpenFolder);
    if (fd >= 0)
        return FolderTest::folder;
    // Nothing there, a folder above missing, or something that is not a
    // folder at the path or above it. Any other error leaves the answer open.
    return (errno == ENOENT || errno == ENOTDIR) ? FolderTest::missing : FolderTest::unknown;
}

bool endsInUpk(std::string_view name) { return mapStemLength(name) != name.npos; }

unsigned char typeOf(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return DT_DIR;
    if (S_ISREG(st.st_mode))
        return DT_REG;
    if (S_ISLNK(st.st_mode))
        return DT_LNK;
    return DT_UNKNOWN;
}

void closeFolder(Folder& folder)
{
    if (folder.dir != nullptr)
        ::closedir(folder.dir);
    else if (folder.fd >= 0)
        ::close(folder.fd);
    folder.dir = nullptr;
    folder.fd = -1;
}

// Reads the folder behind `fd` into `folder`, which takes the descriptor:
// it keeps it, with the listing's stream around it (no second descriptor to
// make and close), only when some entry must be opened or tested by name.
void readFolder(int fd, Folder& folder)
{
    folder.names.clear();
    folder.entries.clear();
    folder.next = 0;
    folder.dir = nullptr;
    folder.fd = -1;
    folder.spared = false;
    DIR* const dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    bool needsFd = false;
    try {
    while (const dirent* entry = ::readdir(dir)) {
        const char* const name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        const unsigned char type = entry->d_type;
        // Only folders, links to maps and entries of unknown type are
        // visited through the descriptor; anything else is decided by name.
        if (type != DT_DIR && type != DT_UNKNOWN && !(type == DT_LNK && endsInUpk(name)) &&
            !(type == DT_REG && endsInUpk(name)))
            continue;
        needsFd = needsFd || type != DT_REG;
        folder.entries.emplace_back(folder.names.size(), type);
        folder.names.append(name, std::strlen(name) + 1);
    }
    } catch (...) {
        ::closedir(dir);
        throw;
    }
    if (!needsFd) {
        ::closedir(dir);
        return;
    }
    folder.dir = dir;
    folder.fd = ::dirfd(dir);
}

// Gives `parent` its descriptor back through ".." of the child the walk
// leaves, when it was closed to spare it; false when that is no longer the
// same folder (moved meanwhile), which ends the parent's walk.
bool reopenParent(const Folder& child, Folder& parent)
{
    if (!parent.spared || parent.fd >= 0)
        return true;
    if (child.fd < 0)
        return false;
    const int fd = ::openat(child.fd, "..", kOpenFolder | O_NOFOLLOW);
    struct stat st {};
    if (fd < 0)
        return false;
    if (::fstat(fd, &st) != 0 || st.st_dev != parent.device || st.st_ino != parent.inode) {
        ::close(fd);
        return false;
    }
    parent.dir = nullptr;
    parent.fd = fd;
    return true;
}

void spare(Folder& folder)
{
    struct stat st {};
    if (folder.fd < 0)
        return;
    if (::fstat(folder.fd, &st) == 0) {
        folder.device = st.st_dev;
        folder.inode = st.st_ino;
        folder.spared = true;
    }
    closeFolder(folder);
}

void appendName(std::string& path, std::string_view name)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
}

// Depth first without recursion, so that no depth of folders can exhaust
// the call stack. `levels` is the caller's, so that its descriptors are
// closed whatever happens here; it is reused from one folder to the next.
void walk(int rootFd, const std::string& root, std::vector<Folder>& levels)
{
    std::string path = root;
    levels.resize(1);
    readFolder(rootFd, levels[0]);
    levels[0].pathLength = path.size();
    std::size_t depth = 0;
    MapChoice row;
    for (;;) {
        Folder& folder = levels[depth];
        if (folder.next == folder.entries.size()) {
            if (depth == 0)
                return;
            Folder& parent = levels[depth - 1];
            if (!reopenParent(folder, parent))
                parent.next = parent.entries.size();
            closeFolder(folder);
            --depth;
            continue;
        }
        const auto [offset, listedType] = folder.entries[folder.next++];
        const char* const name = folder.names.data() + offset;
        unsigned char type = listedType;
        struct stat st {};
        if (type == DT_UNKNOWN) {
            if (folder.fd < 0 || ::fstatat(folder.fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = typeOf(st);
        }

        if (type == DT_DIR) {
            // The folder's contents come right after it, before its next sibling.
            const int fd = folder.fd < 0 ? -1 : ::openat(folder.fd, name, kOpenFolder | O_NOFOLLOW);
            if (fd < 0)
                continue;  // no access, or no longer a folder (a link now)
            path.resize(folder.pathLength);
            appendName(path, name);
            if (levels.size() == depth + 1)
                levels.emplace_back();  // `folder` and `name` are stale past here
            Folder& child = levels[depth + 1];
            readFolder(fd, child);
            child.pathLength = path.size();
            ++depth;
            if (depth >= kOpenLevels)
                spare(levels[depth - kOpenLevels]);
            continue;
        }

        const std::string_view view(name);
        const std::size_t stem = mapStemLength(view);
        if (stem == view.npos)
            continue;
        // A link counts by what it leads to, as long as that is a regular file.
        if (type == DT_LNK && (folder.fd < 0 || ::fstatat(folder.fd, name, &st, 0) != 0 || !S_ISREG(st.st_mode)))
            continue;
        if (type != DT_REG && type != DT_LNK)
            continue;
        // The file system's own bytes are the narrow form: nothing to convert.
        path.resize(folder.pathLength);
        appendName(path, view);
        row.loadArg = path;
        row.label.assign(name, stem);
        workshopMaps.push_back(std::move(row));
    }
}

#endif

}  // namespace

//-----------------------------------------------------------------------------
// The walk
//-----------------------------------------------------------------------------

#ifdef _WIN32

namespace {

void walk(const fs::path& folder)
{
    // Depth first without recursion, so that no depth of folders can exhaust
    // the call stack; each folder is read whole and closed before its first
    // subfolder is opened, so no depth can exhaust open handles either.
    struct Level {
        std::vector<Entry> entries;
        std::size_t next = 0;
    };
    std::vector<Level> levels(1);
    listFolder(rootPath(folder), levels.back().entries, true);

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
            listFolder(entryPath(entry), inside, false);
            if (!inside.empty())
                levels.push_back({std::move(inside), 0});  // `level` and `entry` are stale past here
            continue;
        }
        if (mapRow(entry, row))
            workshopMaps.push_back(std::move(row));
    }
}

}  // namespace

void scanWorkshopMaps(const fs::path& folder)
{
    workshopMaps.clear();
    // onLoad goes on whatever happens here: out of memory, the list is empty.
    try {
        const FolderTest test = testFolder(folder);
        if (test == FolderTest::missing)
            logLine("Mods folder not found");
        if (test != FolderTest::folder)
            return;
        walk(folder);
    } catch (...) {
        MapList().swap(workshopMaps);
    }
}

#else

void scanWorkshopMaps(const fs::path& folder)
{
    workshopMaps.clear();
    std::vector<Folder> levels;
    // onLoad goes on whatever happens here: out of memory, the list is empty.
    try {
        int rootFd = -1;
        const FolderTest test = openRoot(folder, rootFd);
        if (test == FolderTest::missing)
            logLine("Mods folder not found");
        if (test != FolderTest::folder)
            return;
        walk(rootFd, folder.native(), levels);
    } catch (...) {
        MapList().swap(workshopMaps);
    }
    for (Folder& level : levels)
        closeFolder(level);
}

#endif
