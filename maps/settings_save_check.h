// Skips a settings save whose bytes the file already holds.
//
// While a map list is open the page asks for a save every frame; what the
// user cares about is that the file holds the page's bytes after each frame,
// not that it is rewritten. So the bytes last written are remembered with the
// file's identity, size and times as that write left them. A later save of
// the same values writes only when one stat of the file shows it is no longer
// the file we wrote (edited, replaced, removed, turned into something else).
// When in doubt it writes.
#pragma once

#include "maps/settings_file.h"

#include <cstdint>
#include <filesystem>

// What one stat of a file says about it.
struct FileStamp {
    bool exists = false;
    bool regular = false;
    std::uint64_t device = 0, inode = 0;  // on Windows: volume serial and file index
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds since the epoch (100 ns steps on Windows)
    std::int64_t changed = 0;   // status change time; 0 where the system has none for us

    bool operator==(const FileStamp&) const = default;
};

// The file as the plugin's last successful write left it.
struct WrittenSettings {
    bool known = false;      // false: nothing written yet, or the last write failed
    StoredSettings values;   // what was written
    FileStamp stamp;         // the file right after that write
    bool verified = false;   // its bytes were read back once the clock had moved on
};

enum class SaveAction {
    Skip,    // the file holds these bytes
    Verify,  // it looks untouched, but an edit in the same clock tick would not show: read it
    Write,
};

// How many nanoseconds after `modified` another write could still leave the
// same time stamp. File systems that keep whole seconds (FAT keeps two) give
// round stamps; the others tick every few milliseconds at most.
std::int64_t stampGrain(std::int64_t modified);

// The decision alone, from what was written and one stat of the file now.
SaveAction decideSave(const WrittenSettings& last, const StoredSettings& values, const FileStamp& current);
// Whether, at `now` (the stamp's clock), any later write would leave the file
// another time stamp than `stamp`'s.
bool stampSettled(const FileStamp& stamp, std::int64_t now);

// One stat of `file` (following links). Never throws.
FileStamp stampOf(const std::filesystem::path& file);

// Writes `values` to `file` with writeSettingsFile unless the file already
// holds exactly those bytes, as written by the last call. True when the file
// holds them afterwards. The plugin's saveSettings saves through here; the
// settings file itself knows nothing of the check.
bool saveSettingsIfChanged(const std::filesystem::path& file, const StoredSettings& values);
