// Skips a settings save whose bytes the file already holds: the check
// decides, keeps what was written, and has the settings file write the rest.
//
// Index:
//   - Decision
//   - Save
//   - Plugin object
//
// Each platform's half (one stat of the file, the clock, the read back) is in
// maps/settings_save_check_posix.cpp and maps/settings_save_check_windows.cpp.
#include "maps/settings_save_check.h"

#include "maps/safe_write.h"
#include "maps/settings_save_check_internal.h"
#include "plugin/Kestrune.h"

//-----------------------------------------------------------------------------
// Decision
//-----------------------------------------------------------------------------

std::int64_t stampGrain(std::int64_t modified)
{
    constexpr std::int64_t kSecond = 1000000000;
    return modified % kSecond == 0 ? 2 * kSecond : kSecond / 10;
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

// Lives with the module: a reloaded plugin starts by writing.
WrittenSettings lastWritten;

}  // namespace

std::int64_t (*saveCheckClock)() = clockNow;

bool saveSettingsIfChanged(const std::filesystem::path& file, const StoredSettings& values)
{
    // Taken before the stat: what the stat shows was there at this time.
    const std::int64_t now = saveCheckClock();
    const FileStamp current = stampOf(file);
    switch (decideSave(lastWritten, values, current)) {
    case SaveAction::Skip:
        return true;
    case SaveAction::Verify:
        // Once the clock has moved past the stamp's grain, an edit would show
        // in the stamp; until then, only the bytes tell.
        if (holdsExactly(file, current, textModeBytes(formatSettings(values)))) {
            lastWritten.verified = stampSettled(current, now);
            return true;
        }
        break;
    case SaveAction::Write:
        break;
    }

    lastWritten.known = false;
    if (!writeSettingsFile(file, values))
        return false;
    const FileStamp written = stampOf(file);
    // Read back at least once before trusting the stamp: someone may have
    // put another file there between the write and this stat.
    lastWritten.known = written.exists && written.regular;
    lastWritten.values = values;
    lastWritten.stamp = written;
    lastWritten.verified = false;
    return true;
}

//-----------------------------------------------------------------------------
// Plugin object
//-----------------------------------------------------------------------------

void Kestrune::saveSettings()
{
    StoredSettings values;
    values.requeue = requeue;
    values.loadFreeplay = loadFreeplay;
    values.loadTraining = loadTraining;
    values.loadWorkshop = loadWorkshop;
    values.freeplayIndex = freeplayIndex;
    values.trainingIndex = trainingIndex;
    values.workshopIndex = workshopIndex;
    // Called every frame while a list is open: bytes already on disk are not
    // written again.
    saveSettingsIfChanged(kSettingsFileName, values);
}
