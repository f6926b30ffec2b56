// The save check's Windows half: what one look at the file's handle says,
// the wall clock, and the read back. The decision is in
// maps/settings_save_check.cpp.
#include "maps/settings_save_check.h"

#include "maps/settings_save_check_internal.h"

#include <windows.h>

namespace {

// FILETIME counts 100 ns steps from 1601; stamps count nanoseconds from 1970.
std::int64_t fromTicks(std::int64_t ticks) { return (ticks - 116444736000000000LL) * 100; }

std::int64_t fromFileTime(FILETIME time)
{
    return fromTicks(
        static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime));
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
    // The change time, which no program can set back: an edit in place that
    // restores the last-write time still moves it. Where the file system
    // keeps none, every look gives the same, and the other fields decide.
    FILE_BASIC_INFO basic{};
    if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
        stamp.changed = fromTicks(basic.ChangeTime.QuadPart);
    return stamp;
}

// No access asked for, every sharing mode allowed: looking never gets in the
// way of a scanner or an editor that holds the file.
HANDLE openForLook(const std::filesystem::path& file, DWORD access)
{
    return CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

FileStamp stampOf(const std::filesystem::path& file)
{
    const HANDLE handle = openForLook(file, 0);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    const FileStamp stamp = stampOfHandle(handle);
    CloseHandle(handle);
    return stamp;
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
    const bool same = stampOfHandle(handle) == stamp &&
                      sameBytes(bytes, [handle](char* into, std::size_t room) -> long long {
                          DWORD got = 0;
                          if (!ReadFile(handle, into, static_cast<DWORD>(room), &got, nullptr))
                              return -1;
                          return got;
                      });
    CloseHandle(handle);
    return same;
}
