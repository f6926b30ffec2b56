// What one stat of a file says about it: enough to tell, at the next look,
// whether it is still the file the plugin last read or wrote. The settings
// save check and the training file's watch both go by it.
#pragma once

#include <cstdint>
#include <filesystem>

struct FileStamp {
    bool exists = false;
    bool regular = false;
    std::uint64_t device = 0, inode = 0;  // on Windows: volume serial and file index
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds since the epoch (100 ns steps on Windows)
    std::int64_t changed = 0;   // status change time; 0 where the system has none for us

    bool operator==(const FileStamp&) const = default;
};

// Whether two stamps are of one file: two names for it (a link, a hard link).
inline bool sameFile(const FileStamp& a, const FileStamp& b)
{
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

// One stat of `file` (following links). Never throws. Each platform's half
// is in maps/settings_save_check_posix.cpp and
// maps/settings_save_check_windows.cpp, beside the save check's read back,
// which takes the same stamp through the file it opened.
FileStamp stampOf(const std::filesystem::path& file);
