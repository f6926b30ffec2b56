// The POSIX half of the safe write: the bounded read through a descriptor,
// and the replacement through an exclusive temporary beside the link's final
// target. The contract is in maps/safe_write.h, the rules and the names in
// maps/safe_write.cpp.
//
// Index:
//   - Text mode, random bits
//   - Reading
//   - The target
//   - Temporaries and writing
//   - Stale temporaries
#include "maps/safe_write.h"

#include "maps/safe_write_internal.h"

#include <chrono>
#include <string>
#include <system_error>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#  include <sys/random.h>
#endif

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// Text mode, random bits
//-----------------------------------------------------------------------------

// No text mode here: a file holds the text's own bytes.
std::string textModeBytes(std::string_view text) { return std::string(text); }
std::size_t textModeLength(std::string_view bytes) { return bytes.size(); }

bool systemRandomBits(std::uint64_t& bits)
{
#if defined(__linux__)
    return getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits);
#else
    (void)bits;
    return false;
#endif
}

//-----------------------------------------------------------------------------
// Reading
//-----------------------------------------------------------------------------

namespace {

struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }
    void reset()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // The close of a written file is where a late write error shows.
    bool close()
    {
        const int f = fd;
        fd = -1;
        return ::close(f) == 0;
    }
};

bool withinLimit(const struct stat& st)
{
    return S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) <= kLargestPluginFile;
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = EIO;  // nothing written and no word why: a failure all the same
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

bool readFileBytes(const fs::path& file, std::string& bytes)
{
    bytes.clear();
    // Non-blocking: a FIFO at this name would otherwise wait for a writer
    // forever. The type is checked on what was opened, so nothing can be
    // swapped in between the test and the read.
    const Descriptor in(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !withinLimit(st))
        return false;
    return readBounded(static_cast<std::uintmax_t>(st.st_size), bytes, [&](char* into, std::size_t room) {
        for (;;) {
            const ssize_t got = ::read(in.fd, into, room);
            if (got < 0 && errno == EINTR)
                continue;
            return got > 0 ? static_cast<std::size_t>(got) : std::size_t{0};
        }
    });
}

bool fileHoldsBytes(const fs::path& file, std::string_view bytes)
{
    const Descriptor in(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !withinLimit(st) ||
        static_cast<std::uintmax_t>(st.st_size) != bytes.size())
        return false;
    return holdsBounded(bytes, [&](char* into, std::size_t room) {
        for (;;) {
            const ssize_t got = ::read(in.fd, into, room);
            if (got < 0 && errno == EINTR)
                continue;
            return got > 0 ? static_cast<std::size_t>(got) : std::size_t{0};
        }
    });
}

//-----------------------------------------------------------------------------
// The target
//-----------------------------------------------------------------------------

namespace {

// The path a plain open of `file` would write to: symbolic links followed to
// the end, as the kernel would. A link whose target is missing leads to that
// target (the plain write would have created it). False for a loop.
bool finalTarget(const fs::path& file, fs::path& target)
{
    fs::path at = file;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = at;
            return true;
        }
        std::error_code ec;
        const fs::path next = fs::read_symlink(at, ec);
        if (ec)
            return false;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return false;
}

bool systemFailure(std::string* why, int error) noexcept { return failure(why, std::strerror(error)); }

bool rewriteInPlace(Descriptor& old, std::string_view bytes, std::string* why)
{
#if defined(__linux__)
    // Claim the room first: on a full disk the save then fails before the
    // first byte of the old file is touched. Where the file system cannot
    // reserve, the writes below still check themselves.
    if (::fallocate(old.fd, 0, 0, static_cast<off_t>(bytes.size())) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS && errno != EINVAL)
        return systemFailure(why, errno);
#endif
    if (::lseek(old.fd, 0, SEEK_SET) != 0 || !writeAll(old.fd, bytes.data(), bytes.size()))
        return systemFailure(why, errno);
    if (::ftruncate(old.fd, static_cast<off_t>(bytes.size())) != 0)
        return systemFailure(why, errno);
    return old.close() || systemFailure(why, errno);
}

// The rename of a finished temporary is refused by the system, not by the
// file: the target is a mount point (a file bind-mounted in), lies on
// another device, or the folder's rules forbid replacing it. The file was
// opened for writing, so the plain write works where the rename does not.
bool renameRefused(int error) { return error == EBUSY || error == EXDEV || error == EPERM; }

}  // namespace

int (*renameTemporary)(const char* from, const char* to) = ::rename;

//-----------------------------------------------------------------------------
// Temporaries and writing
//-----------------------------------------------------------------------------

namespace {

// The existing file, opened as the plain write would open it (and for reading
// too: a file the process cannot read was never loaded). The type is tested
// before the open, so that no device is opened at all, and again on what was
// opened. A target that does not exist leaves `old` closed.
bool openExisting(const fs::path& target, Descriptor& old, struct stat& oldStat, std::string* why)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        return errno == ENOENT || systemFailure(why, errno);
    if (!withinLimit(st))
        return failure(why, S_ISREG(st.st_mode) ? kTooLarge : kNotRegularFile);
    old.fd = ::open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (old.fd < 0 || ::fstat(old.fd, &oldStat) != 0)
        return systemFailure(why, errno);
    if (!withinLimit(oldStat))
        return failure(why, S_ISREG(oldStat.st_mode) ? kTooLarge : kNotRegularFile);
    return true;
}

// Exclusive creation: a name someone planted (a link into another of the
// user's files) is never opened, only stepped around. A file that is replaced
// is made with the old file's bits, so that its text is never open to more
// users than the old file's was. On failure `temporary` is empty and the
// result is the error of the last try.
int createTemporary(const fs::path& target, mode_t mode, Descriptor& out, fs::path& temporary)
{
    int createError = 0;
    for (int attempt = 0; attempt < 16 && out.fd < 0; ++attempt) {
        temporary = temporarySibling(target);
        out.fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        createError = errno;
        if (out.fd < 0 && createError != EEXIST)
            break;
    }
    if (out.fd < 0)
        temporary.clear();
    return out.fd < 0 ? (createError != 0 ? createError : EIO) : 0;
}

// Whether the temporary cannot stand in for the old file, so that the old one
// is rewritten where it is: a rename would cut the file off from its other
// names, or hand it to this process's user, and the plain write would have
// done neither. The process's umask may have taken some of the old bits away.
bool mustRewriteInPlace(const Descriptor& out, const struct stat& oldStat)
{
    struct stat made {};
    if (::fstat(out.fd, &made) != 0)
        made = oldStat;
    if (oldStat.st_nlink > 1)
        return true;
    if ((made.st_uid != oldStat.st_uid || made.st_gid != oldStat.st_gid) &&
        ::fchown(out.fd, oldStat.st_uid, oldStat.st_gid) != 0)
        return true;
    return (made.st_mode & 07777) != (oldStat.st_mode & 07777) && ::fchmod(out.fd, oldStat.st_mode & 07777) != 0;
}

// Writes the bytes into the temporary, closes it and renames it over the
// target: 0, or the errno of the step that failed.
int writeAndRename(Descriptor& out, const fs::path& temporary, const fs::path& target, std::string_view bytes)
{
    int error = 0;
    if (!writeAll(out.fd, bytes.data(), bytes.size()))
        error = errno;
    if (!out.close() && error == 0)
        error = errno;
    if (error == 0 && renameTemporary(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    return error;
}

}  // namespace

bool replaceFileBytes(const fs::path& file, std::string_view bytes, std::string* why)
{
    // No flush to the device: the plugin writes on the game's thread, and a
    // sync waits for the disk, which can stall the game for longer than a
    // frame. The rename alone is what keeps a killed process from leaving a
    // torn file.
    fs::path temporary;
    try {
        if (bytes.size() > kLargestPluginFile)
            return failure(why, kTooLarge);  // the next load would refuse it, and the old list with it
        fs::path target;
        if (!finalTarget(file, target))
            return systemFailure(why, ELOOP);

        Descriptor old;
        struct stat oldStat {};
        if (!openExisting(target, old, oldStat, why))
            return false;
        const bool exists = old.fd >= 0;

        Descriptor out;
        const int createError = createTemporary(target, exists ? (oldStat.st_mode & 0777) : 0666, out, temporary);
        if (createError != 0)
            return exists ? rewriteInPlace(old, bytes, why) : systemFailure(why, createError);

        if (exists && mustRewriteInPlace(out, oldStat)) {
            out.reset();
            ::unlink(temporary.c_str());
            temporary.clear();
            return rewriteInPlace(old, bytes, why);
        }

        const int error = writeAndRename(out, temporary, target, bytes);
        if (error == 0) {
            temporary.clear();
            sweepStaleTemporaries(target);
            return true;
        }
        ::unlink(temporary.c_str());
        temporary.clear();
        if (exists && renameRefused(error))
            return rewriteInPlace(old, bytes, why);
        return systemFailure(why, error);
    } catch (...) {
        // Only an allocation can throw here; treat it as any other failure.
    }
    if (!temporary.empty())
        ::unlink(temporary.c_str());
    return failure(why, std::strerror(ENOMEM));
}

//-----------------------------------------------------------------------------
// Stale temporaries
//-----------------------------------------------------------------------------

bool removeStaleTemporaries(const fs::path& target) noexcept
try {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string fileName = target.filename().string();
    const Descriptor dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (dirFd.fd < 0)
        return false;
    DIR* const dir = ::fdopendir(::dup(dirFd.fd));
    if (dir == nullptr)
        return false;
    const auto now = std::chrono::system_clock::now();
    bool done = true;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isOwnTemporaryName(entry->d_name, fileName))
            continue;
        // Only plain files: a link at such a name was not made here.
        struct stat st {};
        if (::fstatat(dirFd.fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const auto modified = std::chrono::system_clock::from_time_t(st.st_mtime);
        if (now - modified < kStaleAfter) {
            done = false;
            continue;
        }
        ::unlinkat(dirFd.fd, entry->d_name, 0);
    }
    ::closedir(dir);
    return done;
} catch (...) {
    // The save itself is done; the leftovers wait for the next one.
    return false;
}
