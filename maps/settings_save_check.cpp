// Skips a settings save whose bytes the file already holds: the check
// decides, keeps what was written (in the caller's SettingsOnDisk), and has
// the settings file write the rest.
//
// Index:
//   - Decision
//   - Save
//   - Test seam: the pacing clock
//
// Each platform's half (one stat of the file, the clock, the read back) is in
// maps/settings_save_check_posix.cpp and maps/settings_save_check_windows.cpp.
#include "maps/settings_save_check.h"

#include "maps/safe_write.h"
#include "maps/settings_save_check_internal.h"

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
// Save
//-----------------------------------------------------------------------------

namespace {

std::chrono::steady_clock::time_point steadyNow() { return std::chrono::steady_clock::now(); }
SteadyClockNow pacingClock = &steadyNow;

}  // namespace

std::int64_t (*saveCheckClock)() = clockNow;

bool saveSettingsIfChanged(SettingsOnDisk& disk, const std::filesystem::path& file, const StoredSettings& values,
                           LookAtFile look)
{
    WrittenSettings& lastWritten = disk.written;
    if (disk.unreadableAtLoad) {
        if (disk.failure.empty())
            disk.failure = kUnreadableAtLoad;
        return false;
    }
    // What the player has not changed is not written over what the load
    // could not read whole.
    if (disk.kept) {
        if (values == disk.keptValues)
            return false;
        disk.kept = false;
    }
    // The clock alone decides whether to look: a frame of an open list that
    // changed nothing makes no file-system call, nor anything else here.
    const std::chrono::steady_clock::time_point lookedAt = pacingClock();
    if (!lookDue(lastWritten, values, look, lookedAt))
        return lastWritten.known;
    lastWritten.looked = true;
    lastWritten.lookedAt = lookedAt;

    // Taken before the stat: what the stat shows was there at this time.
    const std::int64_t now = saveCheckClock();
    ++disk.fileSystemCalls;
    const FileStamp current = stampOf(file);
    switch (decideSave(lastWritten, values, current)) {
    case SaveAction::Skip:
        return true;
    case SaveAction::Verify:
        // Once the clock has moved past the stamp's grain, an edit would show
        // in the stamp; until then, only the bytes tell.
        ++disk.fileSystemCalls;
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
    // Settings written into the training list would destroy it: a link made
    // by hand is refused at every write, not only at load.
    if (!disk.otherFile.empty() && sameFile(current, stampOf(disk.otherFile))) {
        ++disk.fileSystemCalls;
        disk.failure = kAlsoTheOtherFile + disk.otherFile.filename().string();
        return false;
    }
    ++disk.fileSystemCalls;
    std::string why;
    if (!writeSettingsFile(file, values, &why)) {
        // Never empty: an empty reason would read as a success.
        disk.failure = why.empty() ? std::string("unknown error") : std::move(why);
        return false;
    }
    disk.failure.clear();
    ++disk.fileSystemCalls;
    const FileStamp written = stampOf(file);
    // Read back at least once before trusting the stamp: someone may have
    // put another file there between the write and this stat.
    lastWritten.known = written.exists && written.regular;
    lastWritten.stamp = written;
    lastWritten.verified = false;
    return true;
}

//-----------------------------------------------------------------------------
// Test seam: the pacing clock
//-----------------------------------------------------------------------------

void setSaveCheckClock(SteadyClockNow now) { pacingClock = now ? now : &steadyNow; }
