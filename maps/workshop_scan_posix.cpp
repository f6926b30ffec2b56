// The scan's POSIX half: the walk by directory descriptors. The shared rules
// are in maps/workshop_scan.cpp.
//
// The walk holds a descriptor for each folder it is inside of and opens every
// subfolder by name relative to it, never by its full path: the cost of a
// folder does not grow with its depth, no depth is too long for a path, and
// an entry swapped for a link between the listing and the opening is refused
// by the opening itself (O_NOFOLLOW). The full path is built only for the
// rows, in one buffer that grows and shrinks with the walk.
//
// Index:
//   - The mods folder
//   - Folders and their descriptors
//   - The walk
#include "maps/workshop_scan.h"

#include "maps/workshop_scan_internal.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// The mods folder
//-----------------------------------------------------------------------------

const fs::path& modsFolder()
{
    // Relative on purpose: a development host run with --dir finds it there.
    static const fs::path folder =
        "C:/Program Files/Epic Games/rocketleague/TAGame/CookedPCConsole/mods";
    return folder;
}

//-----------------------------------------------------------------------------
// Folders and their descriptors
//-----------------------------------------------------------------------------

namespace {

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

FolderTest openRoot(const fs::path& folder, int& fd, std::string& reason)
{
    // Links are followed here: the mods folder itself may be one.
    fd = ::open(folder.c_str(), kOpenFolder);
    if (fd >= 0)
        return FolderTest::folder;
    // Nothing there, a folder above missing, or something that is not a
    // folder at the path or above it. Anything else (no permission, a link
    // loop, a name too long) is something there that cannot be read.
    if (errno == ENOENT || errno == ENOTDIR)
        return FolderTest::missing;
    reason = std::strerror(errno);
    return FolderTest::unreadable;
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
// Lists no more entries than the budget has left. The listing's error, or 0.
int readFolder(int fd, Folder& folder, Budget& budget)
{
    folder.names.clear();
    folder.entries.clear();
    folder.next = 0;
    folder.dir = nullptr;
    folder.fd = -1;
    folder.spared = false;
    DIR* const dir = ::fdopendir(fd);
    if (dir == nullptr) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    bool needsFd = false;
    int error = 0;
    try {
    for (;;) {
        errno = 0;
        const dirent* const entry = ::readdir(dir);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        const char* const name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        if (!budget.take())
            break;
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
        return error;
    }
    folder.dir = dir;
    folder.fd = ::dirfd(dir);
    return error;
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

//-----------------------------------------------------------------------------
// The walk
//-----------------------------------------------------------------------------

// Depth first without recursion, so that no depth of folders can exhaust
// the call stack. `levels` is the caller's, so that its descriptors are
// closed whatever happens here; it is reused from one folder to the next.
// The root's listing error, or 0 (below it, a folder that cannot be listed is
// passed over).
int walk(int rootFd, const std::string& root, std::vector<Folder>& levels, Budget& budget, MapList& rows)
{
    std::string path = root;
    levels.resize(1);
    const int rootError = readFolder(rootFd, levels[0], budget);
    levels[0].pathLength = path.size();
    std::size_t depth = 0;
    MapChoice row;
    for (;;) {
        Folder& folder = levels[depth];
        if (folder.next == folder.entries.size()) {
            if (depth == 0)
                return rootError;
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
            // Past the limit nothing more is listed: the entries already
            // listed are still looked at, but no folder is entered.
            if (budget.stopped)
                continue;
            // The folder's contents come right after it, before its next sibling.
            const int fd = folder.fd < 0 ? -1 : ::openat(folder.fd, name, kOpenFolder | O_NOFOLLOW);
            if (fd < 0)
                continue;  // no access, or no longer a folder (a link now)
            path.resize(folder.pathLength);
            appendName(path, name);
            if (levels.size() == depth + 1)
                levels.emplace_back();  // `folder` and `name` are stale past here
            Folder& child = levels[depth + 1];
            readFolder(fd, child, budget);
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
        rows.push_back(std::move(row));
    }
}

}  // namespace

WalkOutcome walkModsFolder(const fs::path& folder, std::size_t entryLimit, MapList& rows)
{
    WalkOutcome outcome;
    int rootFd = -1;
    outcome.test = openRoot(folder, rootFd, outcome.reason);
    if (outcome.test != FolderTest::folder)
        return outcome;
    // Every level's descriptor is closed whatever happens in the walk, out
    // of memory included.
    struct Levels {
        std::vector<Folder> list;
        ~Levels()
        {
            for (Folder& level : list)
                closeFolder(level);
        }
    } levels;
    Budget budget{entryLimit, false};
    const int rootError = walk(rootFd, folder.native(), levels.list, budget, rows);
    outcome.stopped = budget.stopped;
    // Opened, but its listing failed part way (an I/O error, a file system
    // that refuses it): the rows listed before it stand, and the page says why.
    if (rootError != 0) {
        outcome.test = FolderTest::unreadable;
        outcome.reason = std::strerror(rootError);
    }
    return outcome;
}
