// Whole-file replacement through an exclusive temporary file and one rename,
// and the matching bounded whole-file read.
//
// Index:
//   - Names
//   - POSIX: reading, the target, temporaries, writing, stale temporaries
//   - Windows: the same
//
// The rule throughout: a save does no more than the plain truncating write
// `ofstream(file)` could have done. Where that write would have failed (a file
// the process may not write, a read-only file, a folder), the save fails and
// leaves things as they are; where it would have written through a link, the
// save writes to the link's target and keeps the link. It also never replaces
// a file the reader refused (not a regular file, or too large), since what the
// user had there was never loaded and would be lost.
#include "maps/safe_write.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <system_error>

#if defined(_WIN32)
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#  include <ntsecapi.h>  // RtlGenRandom
#else
#  include <cerrno>
#  include <dirent.h>
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <unistd.h>
#  if defined(__linux__)
#    include <sys/random.h>
#  endif
#endif

namespace fs = std::filesystem;

namespace {

// A leftover temporary younger than this may belong to a save still running
// in another process on the same file; it is left for a later save.
constexpr auto kStaleAfter = std::chrono::seconds(60);

constexpr std::string_view kTemporaryMark = ".~kr";
constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::size_t kRandomDigits = 16;

// Removes the file's own leftover temporaries that are old enough; true when
// none is left to look at again.
bool removeStaleTemporaries(const fs::path& target) noexcept;

// Leftover temporaries come from saves that died with their process, so one
// sweep per file in this process finds them all, and a save that changes the
// file often does not list its folder every time. Only a leftover too young
// to tell from a save running elsewhere makes a later save look again.
void sweepStaleTemporaries(const fs::path& target) noexcept
try {
    static std::set<fs::path> swept;
    if (swept.count(target) != 0)
        return;
    if (removeStaleTemporaries(target))
        swept.insert(target);
} catch (...) {
    // Only the memory of the sweep can fail; the next save sweeps again.
}

//-----------------------------------------------------------------------------
// Names
//-----------------------------------------------------------------------------

std::uint64_t randomBits()
{
    std::uint64_t bits = 0;
#if defined(_WIN32)
    if (RtlGenRandom(&bits, sizeof bits))
        return bits;
#elif defined(__linux__)
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits))
        return bits;
#endif
    // Only when the system's generator is out of reach: still not guessable
    // from the process id and a counter alone.
    static std::atomic<std::uint64_t> counter{0};
    std::random_device device;
    bits = (std::uint64_t{device()} << 32) ^ device();
    bits ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return bits ^ (++counter * 0x9E3779B97F4A7C15ull);
}

std::string temporaryName(const std::string& fileName)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::uint64_t bits = randomBits();
    std::string name = fileName;
    name += kTemporaryMark;
    for (std::size_t i = 0; i < kRandomDigits; ++i, bits >>= 4)
        name += kHex[bits & 15];
    name += kTemporaryEnd;
    return name;
}

bool allOf(std::string_view text, bool (*accept)(char))
{
    for (const char c : text)
        if (!accept(c))
            return false;
    return !text.empty();
}

}  // namespace

fs::path temporarySibling(const fs::path& file)
{
    return file.parent_path() / temporaryName(file.filename().string());
}

std::string textModeBytes(std::string_view text)
{
#if defined(_WIN32)
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
#else
    return std::string(text);
#endif
}

bool isOwnTemporaryName(std::string_view name, std::string_view fileName)
{
    if (name.size() <= fileName.size() || name.substr(0, fileName.size()) != fileName)
        return false;
    std::string_view rest = name.substr(fileName.size());
    if (rest.size() < kTemporaryEnd.size() || rest.substr(rest.size() - kTemporaryEnd.size()) != kTemporaryEnd)
        return false;
    rest.remove_suffix(kTemporaryEnd.size());
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (rest.substr(0, kTemporaryMark.size()) == kTemporaryMark)
        return rest.size() == kTemporaryMark.size() + kRandomDigits &&
               allOf(rest.substr(kTemporaryMark.size()), hex);
    // Earlier versions: ".<process id>-<counter>".
    if (rest.empty() || rest[0] != '.')
        return false;
    rest.remove_prefix(1);
    const std::size_t dash = rest.find('-');
    return dash != rest.npos && allOf(rest.substr(0, dash), digit) && allOf(rest.substr(dash + 1), digit);
}

#if !defined(_WIN32)

//-----------------------------------------------------------------------------
// POSIX: reading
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
    try {
        // The size is only a hint: the file may change under us. One extra
        // byte lets the first read see the end without a second round.
        constexpr std::size_t kStep = std::size_t{1} << 16;
        std::size_t step = static_cast<std::size_t>(st.st_size) + 1;
        std::size_t used = 0;
        for (;;) {
            bytes.resize(used + step);
            const ssize_t got = ::read(in.fd, bytes.data() + used, step);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            used += static_cast<std::size_t>(got);
            if (used > kLargestPluginFile) {  // it grew past the limit while we read
                bytes.clear();
                return false;
            }
            step = std::min<std::size_t>(kStep, kLargestPluginFile + 1 - used);
        }
        bytes.resize(used);
        return true;
    } catch (...) {
        // Out of memory: the file counts as not read.
        std::string().swap(bytes);
        return false;
    }
}

//-----------------------------------------------------------------------------
// POSIX: the target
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

bool rewriteInPlace(Descriptor& old, std::string_view text)
{
#if defined(__linux__)
    // Claim the room first: on a full disk the save then fails before the
    // first byte of the old file is touched. Where the file system cannot
    // reserve, the writes below still check themselves.
    if (::fallocate(old.fd, 0, 0, static_cast<off_t>(text.size())) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS && errno != EINVAL)
        return false;
#endif
    if (::lseek(old.fd, 0, SEEK_SET) != 0 || !writeAll(old.fd, text.data(), text.size()))
        return false;
    if (::ftruncate(old.fd, static_cast<off_t>(text.size())) != 0)
        return false;
    return old.close();
}

bool removeStaleTemporaries(const fs::path& target) noexcept;

}  // namespace

//-----------------------------------------------------------------------------
// POSIX: temporaries and writing
//-----------------------------------------------------------------------------

bool replaceFileText(const fs::path& file, std::string_view text)
{
    // No flush to the device: the settings file may be rewritten every frame
    // while a map list is open, and a sync per frame would stall the game.
    // The rename alone is what keeps a killed process from leaving a torn file.
    fs::path temporary;
    try {
        if (text.size() > kLargestPluginFile)
            return false;  // the next load would refuse it, and the old list with it
        fs::path target;
        if (!finalTarget(file, target))
            return false;

        // The existing file, opened as the plain write would open it (and for
        // reading too: a file the process cannot read was never loaded). The
        // type is tested before the open, so that no device is opened at all,
        // and again on what was opened.
        Descriptor old;
        struct stat oldStat {};
        struct stat st {};
        if (::stat(target.c_str(), &st) == 0) {
            if (!withinLimit(st))
                return false;
            old.fd = ::open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
            if (old.fd < 0 || ::fstat(old.fd, &oldStat) != 0 || !withinLimit(oldStat))
                return false;
        } else if (errno != ENOENT) {
            return false;
        }
        const bool exists = old.fd >= 0;

        // Exclusive creation: a name someone planted (a link into another of
        // the user's files) is never opened, only stepped around. A file that
        // is replaced is made with the old file's bits, so that its text is
        // never open to more users than the old file's was.
        Descriptor out;
        for (int attempt = 0; attempt < 16 && out.fd < 0; ++attempt) {
            temporary = temporarySibling(target);
            out.fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            exists ? (oldStat.st_mode & 0777) : 0666);
            if (out.fd < 0 && errno != EEXIST)
                break;
        }
        if (out.fd < 0) {
            temporary.clear();
            return exists && rewriteInPlace(old, text);
        }

        bool inPlace = false;
        if (exists) {
            struct stat made {};
            if (::fstat(out.fd, &made) != 0)
                made = oldStat;
            // A rename would cut the file off from its other names, or hand
            // it to this process's user: the plain write would have done neither.
            inPlace = oldStat.st_nlink > 1 ||
                      ((made.st_uid != oldStat.st_uid || made.st_gid != oldStat.st_gid) &&
                       ::fchown(out.fd, oldStat.st_uid, oldStat.st_gid) != 0);
            // The process's umask may have taken some of them away.
            if (!inPlace && (made.st_mode & 07777) != (oldStat.st_mode & 07777) &&
                ::fchmod(out.fd, oldStat.st_mode & 07777) != 0)
                inPlace = true;
        }
        if (inPlace) {
            out.reset();
            ::unlink(temporary.c_str());
            temporary.clear();
            return rewriteInPlace(old, text);
        }

        old.reset();
        const bool written = writeAll(out.fd, text.data(), text.size());
        if (out.close() && written && ::rename(temporary.c_str(), target.c_str()) == 0) {
            temporary.clear();
            sweepStaleTemporaries(target);
            return true;
        }
    } catch (...) {
        // Only an allocation can throw here; treat it as any other failure.
    }
    if (!temporary.empty())
        ::unlink(temporary.c_str());
    return false;
}

//-----------------------------------------------------------------------------
// POSIX: stale temporaries
//-----------------------------------------------------------------------------

namespace {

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

}  // namespace

#else  // _WIN32

//-----------------------------------------------------------------------------
// Windows: reading
//-----------------------------------------------------------------------------

namespace {

struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    Handle() = default;
    explicit Handle(HANDLE handle) : h(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }
    bool valid() const { return h != INVALID_HANDLE_VALUE; }
    void reset()
    {
        if (valid())
            CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
    }
    bool close()
    {
        const HANDLE handle = h;
        h = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A disk file, not a folder, of at most the limit; `info` describes it.
bool regularWithinLimit(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info)
{
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info))
        return false;
    const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    return !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && size <= kLargestPluginFile;
}

bool writeAll(HANDLE handle, const char* data, std::size_t size)
{
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handle, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

bool readFileBytes(const fs::path& file, std::string& bytes)
{
    bytes.clear();
    const Handle in(CreateFileW(file.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!in.valid() || !regularWithinLimit(in.h, info))
        return false;
    try {
        constexpr std::size_t kStep = std::size_t{1} << 16;
        std::size_t step = static_cast<std::size_t>(info.nFileSizeLow) + 1;
        std::size_t used = 0;
        for (;;) {
            bytes.resize(used + step);
            DWORD got = 0;
            if (!ReadFile(in.h, bytes.data() + used, static_cast<DWORD>(step), &got, nullptr) || got == 0)
                break;
            used += got;
            if (used > kLargestPluginFile) {
                bytes.clear();
                return false;
            }
            step = std::min<std::size_t>(kStep, kLargestPluginFile + 1 - used);
        }
        bytes.resize(used);
        return true;
    } catch (...) {
        std::string().swap(bytes);
        return false;
    }
}

//-----------------------------------------------------------------------------
// Windows: the target, temporaries, writing
//-----------------------------------------------------------------------------

namespace {

// The path of the file a link at `file` leads to, without the "\\?\" that
// GetFinalPathNameByHandleW puts in front.
bool finalPath(HANDLE handle, fs::path& target)
{
    std::wstring buffer(512, L'\0');
    for (int round = 0; round < 2; ++round) {
        const DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return false;
        if (length < buffer.size()) {
            buffer.resize(length);
            if (buffer.rfind(L"\\\\?\\UNC\\", 0) == 0)
                buffer = L"\\" + buffer.substr(7);
            else if (buffer.rfind(L"\\\\?\\", 0) == 0 && buffer.size() >= 7 && buffer[5] == L':' &&
                     buffer.size() - 4 < MAX_PATH)  // past MAX_PATH only the long form opens
                buffer = buffer.substr(4);
            target = buffer;
            return true;
        }
        buffer.resize(length);
    }
    return false;
}

bool rewriteInPlace(Handle& old, const std::string& bytes)
{
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(old.h, zero, nullptr, FILE_BEGIN) || !writeAll(old.h, bytes.data(), bytes.size()))
        return false;
    if (!SetEndOfFile(old.h))
        return false;
    return old.close();
}

bool removeStaleTemporaries(const fs::path& target) noexcept;

}  // namespace

bool replaceFileText(const fs::path& file, std::string_view text)
{
    fs::path temporary;
    try {
        const std::string bytes = textModeBytes(text);
        if (bytes.size() > kLargestPluginFile)
            return false;

        // Opened as the plain write would open it, links followed: a file
        // with the read-only attribute, or one the process may not read and
        // write, fails here and stays as it is.
        Handle old(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        const DWORD openError = old.valid() ? 0 : GetLastError();
        BY_HANDLE_FILE_INFORMATION info{};
        fs::path target = file;
        const DWORD fileAttributes = GetFileAttributesW(file.c_str());
        if (old.valid()) {
            // Windows refuses to open a read-only file for writing; said
            // outright too, for an administrator, whom Wine lets through.
            if (!regularWithinLimit(old.h, info) || (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
                return false;
            // A symbolic link is written through to its target and kept. The
            // final path is asked for every file, since not every system
            // marks a link to a file as a reparse point (Wine does not); only
            // where it cannot be had must the file not be a link.
            const bool reparse =
                fileAttributes != INVALID_FILE_ATTRIBUTES && (fileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
            if (!finalPath(old.h, target) && reparse)
                return false;
        } else {
            // Nothing there at all: the plain write would create the file.
            // Anything else (a dangling link, a folder, no access) fails it.
            if (openError != ERROR_FILE_NOT_FOUND || fileAttributes != INVALID_FILE_ATTRIBUTES)
                return false;
        }
        const bool exists = old.valid();
        // Attributes a new file would not have, which the user set on the old one.
        constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        const DWORD keep = exists ? (info.dwFileAttributes & kKept) : 0;

        Handle out;
        for (int attempt = 0; attempt < 16 && !out.valid(); ++attempt) {
            temporary = temporarySibling(target);
            out.h = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
            if (!out.valid() && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
                break;
        }
        if (!out.valid() || (exists && info.nNumberOfLinks > 1)) {
            if (out.valid()) {
                out.reset();
                DeleteFileW(temporary.c_str());
            }
            temporary.clear();
            return exists && rewriteInPlace(old, bytes);
        }

        old.reset();
        const bool written = writeAll(out.h, bytes.data(), bytes.size());
        if (out.close() && written) {
            if (keep != 0)
                SetFileAttributesW(temporary.c_str(), keep);
            // Said outright rather than left to the C++ library: not every
            // MinGW libstdc++ maps std::filesystem::rename onto a replacing move.
            if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
                temporary.clear();
                sweepStaleTemporaries(target);
                return true;
            }
        }
    } catch (...) {
    }
    if (!temporary.empty())
        DeleteFileW(temporary.c_str());
    return false;
}

//-----------------------------------------------------------------------------
// Windows: stale temporaries
//-----------------------------------------------------------------------------

namespace {

bool removeStaleTemporaries(const fs::path& target) noexcept
try {
    const std::wstring fileName = target.filename().wstring();
    const fs::path pattern = target.parent_path() / (fileName + L".*.tmp");
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    FILETIME nowTime;
    GetSystemTimeAsFileTime(&nowTime);
    const auto ticks = [](const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
    const std::uint64_t staleTicks = std::chrono::duration_cast<std::chrono::seconds>(kStaleAfter).count() * 10000000ull;
    const std::string narrowName = target.filename().string();
    bool done = true;
    do {
        // Names are compared in their narrow form: the plugin's own files
        // have ASCII names.
        std::string name;
        try {
            name = fs::path(found.cFileName).string();
        } catch (...) {
            continue;  // not a name the plugin makes
        }
        if (!isOwnTemporaryName(name, narrowName))
            continue;
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        if (ticks(found.ftLastWriteTime) + staleTicks > ticks(nowTime)) {
            done = false;
            continue;
        }
        DeleteFileW((target.parent_path() / found.cFileName).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return done;
} catch (...) {
    // A name the narrow form cannot hold; the save itself is done.
    return false;
}

}  // namespace

#endif
