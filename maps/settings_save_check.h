// Skips a settings save whose bytes the file already holds.
//
// While a map list is open the page asks for a save every frame; what the
// user cares about is that the file holds the page's bytes after each frame,
// not that it is rewritten. So the bytes last written are remembered with the
// file's identity, size and times as that write left them. A later save of
// the same values writes only when one stat of the file shows it is no longer
// the file we wrote (edited, replaced, removed, turned into something else).
// When in doubt it writes.
//
// Even that stat is too dear to make every frame (on Windows it is an open, a
// query and a close, each seen by every file-system filter), so the open
// list's save, made every frame, looks at the file at most four times a
// second while its values are those last saved; a monotonic clock read
// decides. A change of the values is written at once.
#pragma once

#include "maps/file_stamp.h"
#include "maps/settings_file.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

// The file as the plugin's last successful write left it.
struct WrittenSettings {
    bool known = false;      // false: nothing written yet, or the last write failed
    StoredSettings values;   // what was written; with `known` false, what the last save tried
    FileStamp stamp;         // the file right after that write
    bool verified = false;   // its bytes were read back once the clock had moved on
    // The last look at the file: a save of `values` (written or not, as
    // `known` says) looked at it at `lookedAt`.
    bool looked = false;
    std::chrono::steady_clock::time_point lookedAt{};
};

// Whether a save looks at the file every time, or at most once per
// kPacedLookInterval while its values are those last saved.
enum class LookAtFile { Always, Paced };
// Another program's change is put back at most this long (and one frame)
// after it happened, while a paced save is made every frame.
inline constexpr std::chrono::milliseconds kPacedLookInterval{250};

enum class SaveAction {
    Skip,    // the file holds these bytes
    Verify,  // it looks untouched, but an edit in the same clock tick would not show: read it
    Write,
};

// How many nanoseconds after `modified` another write could still leave the
// same time stamp. File systems that keep whole seconds (FAT keeps two) give
// round stamps; the others tick every few milliseconds at most.
std::int64_t stampGrain(std::int64_t modified);

// Whether a save of `values` at `now` (the monotonic clock) looks at the file
// at all. Without a look the save does nothing: the file was the one written
// with these values at the last look, not long ago.
bool lookDue(const WrittenSettings& last, const StoredSettings& values, LookAtFile look,
             std::chrono::steady_clock::time_point now);
// The decision alone, from what was written and one stat of the file now.
SaveAction decideSave(const WrittenSettings& last, const StoredSettings& values, const FileStamp& current);
// Whether, at `now` (the stamp's clock), any later write would leave the file
// another time stamp than `stamp`'s.
bool stampSettled(const FileStamp& stamp, std::int64_t now);

// Why a save refuses a file that was there at load and could not be read.
inline constexpr const char* kUnreadableAtLoad = "it could not be read when the plugin loaded";
// Why a save refuses a file that is also `SettingsOnDisk::otherFile`.
inline constexpr const char* kAlsoTheOtherFile = "it is the same file as ";

// The settings file as one plugin object's saves have seen it. It belongs to
// the object: a plugin loaded afresh starts knowing nothing, and writes.
struct SettingsOnDisk {
    WrittenSettings written;
    // It was there at load and could not be read: whatever is put in its
    // place later, the plugin never replaces what it did not read.
    bool unreadableAtLoad = false;
    // It was read at load, but not cleanly (maps/settings_file.h,
    // SettingsReading): it is kept as it is until a save asks for other
    // values than `keptValues`, those the load left.
    bool kept = false;
    bool keptUnread = false;  // some of its values could not be read (not only a byte-order mark)
    StoredSettings keptValues;
    // Another of the plugin's files: when the settings file turns out to be
    // it too (a link, a hard link), it is never written as settings. Empty:
    // no such check.
    std::filesystem::path otherFile;
    // Why the last write failed, in the system's words; empty once one succeeds.
    std::string failure;
    // The values the caller's latest save asked for, filled in place by the
    // caller so that a frame's save reuses the storage of their texts.
    StoredSettings asked;
    std::uint64_t fileSystemCalls = 0;  // stats, reads back and writes made, for tests that count them
};

// Writes `values` to `file` with writeSettingsFile unless the file already
// holds exactly those bytes, as written by the last call on `disk`; a paced
// save whose look is not due does nothing, without touching the file system.
// A kept file (`disk.kept`) is left alone while `values` are the kept ones,
// also without a look; other values end the keeping, and are written.
// True when the file holds the bytes afterwards, as far as the last look
// knows (false for a kept file). A failed write, or a file that is also
// `disk.otherFile`, leaves its reason in `disk.failure`; a successful write
// empties it.
bool saveSettingsIfChanged(SettingsOnDisk& disk, const std::filesystem::path& file, const StoredSettings& values,
                           LookAtFile look = LookAtFile::Always);

// The clock that paces the looks: tests put in their own; null puts
// std::chrono::steady_clock back.
using SteadyClockNow = std::chrono::steady_clock::time_point (*)();
void setSaveCheckClock(SteadyClockNow now);
