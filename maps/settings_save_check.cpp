// Skips a settings save whose bytes the file already holds.
//
// Index:
//   - Decision
//   - Platform seam: stat, clock, read back
//   - Save
//   - Test seams: clock, count of file-system calls
#include "maps/settings_save_check.h"

#include "maps/safe_write.h"

#include <cstring>
#include <string>
#include <string_view>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <time.h>
#  include <unistd.h>
#endif

//-----------------------------------------------------------------------------
// Decision
//-----------------------------------------------------------------------------

std::int64_t stampGrain(std::int64_t modified)
{
    constexpr std::int64_t kSecond = 1000000000;
    return modified % kSecond == 0 ? 2 * kSecond : kSecond / 10;
}

bool lookDue(const WrittenSettings& last, const StoredSettings& values, LookAtFile look,
             std::chrono::steady_clock::time_point now)
{
    if (look == LookAtFile::Always || !last.looked || !(last.values == values))
        return true;
    // A clock behind the last look is not the one that took it (a test's):
    // look rather than wait for it.
    const auto since = now - last.lookedAt;
    return since >= kPacedLookInterval || since < since.zero();
}

SaveAction decideSave(const WrittenSettings& last, const StoredSettings& values, const FileStamp& current)
{
    if (!last.known || !(last.values == values))
        return SaveAction::Write;
    // Removed, replaced by another file (a new identity), edited (size or
    // times moved), or no longer a plain file: not what we wrote.
    if (!current.exists || !current.regular || !(current == last.stamp))
        return SaveAction::Write;
    return last.verified ? SaveAction::Skip : SaveAction::Verify;
}

bool stampSettled(const FileStamp& stamp, std::int64_t now)
{
    return now - stamp.modified >= stampGrain(stamp.modified);
}

//-----------------------------------------------------------------------------
// Platform seam: stat, clock, read back
//-----------------------------------------------------------------------------

namespace {

#if defined(_WIN32)

// FILETIME counts 100 ns steps from 1601; stamps count nanoseconds from 1970.
std::int64_t fromFileTime(FILETIME time)
{
    const std::int64_t ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return (ticks - 116444736000000000LL) * 100;
}

FileStamp stampOfHandle(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info))
        return {};
    FileStamp stamp;
    stamp.exists = true;
    stamp.regular = (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.modified = fromFileTime(info.ftLastWriteTime);
    return stamp;
}

// No access asked for, every sharing mode allowed: looking never gets in the
// way of a scanner or an editor that holds the file.
HANDLE openForLook(const std::filesystem::path& file, DWORD access)
{
    return CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::int64_t clockNow()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return fromFileTime(now);
}

bool holdsExactly(const std::filesystem::path& file, const FileStamp& stamp, std::string_view bytes)
{
    const HANDLE handle = openForLook(file, GENERIC_READ);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    char buffer[128];
    DWORD got = 0;
    const bool same = stampOfHandle(handle) == stamp && bytes.size() < sizeof buffer &&
                      ReadFile(handle, buffer, static_cast<DWORD>(bytes.size() + 1), &got, nullptr) &&
                      std::string_view(buffer, got) == bytes;
    CloseHandle(handle);
    return same;
}

#else

std::int64_t nanoseconds(const timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileStamp stampOfStat(const struct stat& st)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.regular = S_ISREG(st.st_mode);
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modified = nanoseconds(st.st_mtim);
    // No one can set it back: an edit that restores the modification time
    // still moves it.
    stamp.changed = nanoseconds(st.st_ctim);
    return stamp;
}

std::int64_t clockNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

bool holdsExactly(const std::filesystem::path& file, const FileStamp& stamp, std::string_view bytes)
{
    // Non-blocking, and checked through the open descriptor: whatever now
    // lies at the name, only the file we wrote is read.
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    char buffer[128];
    bool same = fstat(fd, &st) == 0 && stampOfStat(st) == stamp && bytes.size() < sizeof buffer;
    if (same) {
        const ssize_t got = read(fd, buffer, bytes.size() + 1);
        same = got >= 0 && std::string_view(buffer, static_cast<std::size_t>(got)) == bytes;
    }
    close(fd);
    return same;
}

#endif

}  // namespace

FileStamp stampOf(const std::filesystem::path& file)
{
#if defined(_WIN32)
    const HANDLE handle = openForLook(file, 0);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    const FileStamp stamp = stampOfHandle(handle);
    CloseHandle(handle);
    return stamp;
#else
    struct stat st {};
    if (stat(file.c_str(), &st) != 0)
        return {};
    return stampOfStat(st);
#endif
}

//-----------------------------------------------------------------------------
// Save
//-----------------------------------------------------------------------------

namespace {

// Lives with the module: a reloaded plugin starts by writing.
WrittenSettings lastWritten;

std::chrono::steady_clock::time_point steadyNow() { return std::chrono::steady_clock::now(); }
SteadyClockNow pacingClock = &steadyNow;
std::uint64_t fileSystemCalls = 0;

}  // namespace

bool saveSettingsIfChanged(const std::filesystem::path& file, const StoredSettings& values, LookAtFile look)
{
    // The clock alone decides whether to look: a frame of an open list that
    // changed nothing makes no file-system call, nor anything else here.
    const std::chrono::steady_clock::time_point lookedAt = pacingClock();
    if (!lookDue(lastWritten, values, look, lookedAt))
        return lastWritten.known;
    lastWritten.looked = true;
    lastWritten.lookedAt = lookedAt;

    // Taken before the stat: what the stat shows was there at this time.
    const std::int64_t now = clockNow();
    ++fileSystemCalls;
    const FileStamp current = stampOf(file);
    switch (decideSave(lastWritten, values, current)) {
    case SaveAction::Skip:
        return true;
    case SaveAction::Verify:
        // Once the clock has moved past the stamp's grain, an edit would show
        // in the stamp; until then, only the bytes tell.
        ++fileSystemCalls;
        if (holdsExactly(file, current, textModeBytes(formatSettings(values)))) {
            lastWritten.verified = stampSettled(current, now);
            return true;
        }
        break;
    case SaveAction::Write:
        break;
    }

    // Kept whether or not the write succeeds: a paced save of the same values
    // tries again at its next look, not every frame.
    lastWritten.known = false;
    lastWritten.values = values;
    ++fileSystemCalls;
    if (!writeSettingsFile(file, values))
        return false;
    ++fileSystemCalls;
    const FileStamp written = stampOf(file);
    // Read back at least once before trusting the stamp: someone may have
    // put another file there between the write and this stat.
    lastWritten.known = written.exists && written.regular;
    lastWritten.stamp = written;
    lastWritten.verified = false;
    return true;
}

void forgetWrittenSettings() { lastWritten = WrittenSettings{}; }

//-----------------------------------------------------------------------------
// Test seams: clock, count of file-system calls
//-----------------------------------------------------------------------------

void setSaveCheckClock(SteadyClockNow now) { pacingClock = now ? now : &steadyNow; }

std::uint64_t saveCheckFileSystemCalls() { return fileSystemCalls; }
