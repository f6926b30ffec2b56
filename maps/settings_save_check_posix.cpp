// The save check's POSIX half: one stat of the file, the wall clock, and
// the read back. The decision is in maps/settings_save_check.cpp.
#include "maps/settings_save_check.h"

#include "maps/settings_save_check_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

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

}  // namespace

FileStamp stampOf(const std::filesystem::path& file)
{
    struct stat st {};
    if (stat(file.c_str(), &st) != 0)
        return {};
    return stampOfStat(st);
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
    const bool same = fstat(fd, &st) == 0 && stampOfStat(st) == stamp &&
                      sameBytes(bytes, [fd](char* into, std::size_t room) -> long long {
                          return read(fd, into, room);
                      });
    close(fd);
    return same;
}
