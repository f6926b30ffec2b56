// The plugin object's own load and save of its settings: its fields and the
// identities of its choices to and from the settings file
// (maps/settings_file.h), through the save check that skips bytes the file
// already holds (maps/settings_save_check.h).
#include "plugin/Kestrune.h"

#include "maps/choice_rule.h"
#include "maps/file_stamp.h"
#include "maps/settings_file.h"
#include "maps/settings_save_check.h"
#include "maps/training_file.h"
#include "plugin/boundary.h"
#include "plugin/log.h"

namespace {

void fillChoice(StoredChoice& into, const std::string& identity, std::int32_t index,
                std::string_view name = std::string_view())
{
    into.stored = !identity.empty();
    into.index = into.stored ? index : 0;
    into.identity.assign(into.stored ? identity : std::string_view());
    into.name.assign(into.stored ? name : std::string_view());
}

// Filled in place: the strings keep their storage from one frame's save to
// the next, so that a frame that changes nothing allocates nothing.
const StoredSettings& storedValues(const Kestrune& plugin, StoredSettings& values)
{
    values.requeue = plugin.requeue;
    values.loadFreeplay = plugin.loadFreeplay;
    values.loadTraining = plugin.loadTraining;
    values.loadWorkshop = plugin.loadWorkshop;
    values.freeplayIndex = plugin.freeplayIndex;
    values.trainingIndex = plugin.trainingIndex;
    values.workshopIndex = plugin.workshopIndex;
    fillChoice(values.training, plugin.trainingChoice, plugin.trainingIndex,
               storedTrainingName(plugin.trainingChoiceName));
    fillChoice(values.workshop, plugin.workshopChoice, plugin.workshopIndex);
    return values;
}

// Made once: a save that finds nothing to do must cost no allocation.
const std::filesystem::path& settingsFile()
{
    static const std::filesystem::path file = kSettingsFileName;
    return file;
}

// What a save did with the file, into the log: one line when a run of
// failures starts, none for the saves that fail after it (a list held open
// saves every frame), none when it ends (the page's line goes).
void logSaveFailure(bool failingBefore, const SettingsOnDisk& disk)
{
    if (failingBefore || disk.failure.empty())
        return;
    logLine("Settings could not be saved: {}", disk.failure);
}

}  // namespace

void Kestrune::loadSettings()
{
    // Nothing is known yet of what the file holds (settingsOnDisk is as the
    // object was made): the first save looks, and writes.
    settingsOnDisk.otherFile = kTrainingFileName;
    StoredSettings values;
    values.freeplayIndex = freeplayIndex;
    values.trainingIndex = trainingIndex;
    values.workshopIndex = workshopIndex;
    SettingsReading reading;
    if (!readSettingsFile(settingsFile(), values, &reading)) {
        // There, but not a file we can read: never replaced while we run.
        settingsOnDisk.unreadableAtLoad = stampOf(settingsFile()).exists;
        return;
    }
    // Written back only when read cleanly: anything else is the player's to
    // mend (a typo, a byte-order mark, lines this version does not know),
    // and is kept as it is until a choice changes. A link to the training
    // list reads as no settings, and writing it would put settings lines in
    // place of the packs.
    const bool trainingFileToo = sameFile(stampOf(settingsFile()), stampOf(kTrainingFileName));
    const bool keep = !reading.clean() || trainingFileToo;
    settingsOnDisk.kept = keep;
    settingsOnDisk.keptUnread = keep && (!reading.allRead || trainingFileToo);
    plantedFault("settings_read");  // a test's fault after the read, before the values are taken

    requeue = values.requeue;
    stayInLobbyOnWin = false;
    loadFreeplay = values.loadFreeplay;
    loadTraining = values.loadTraining;
    loadWorkshop = values.loadWorkshop;
    freeplayIndex = values.freeplayIndex;
    trainingIndex = values.trainingIndex;
    workshopIndex = values.workshopIndex;

    // The identities name rows of both lists, which are loaded by now, and
    // count only beside the indexes they were written with. onLoad goes on
    // whatever happens here: out of memory, nothing identifies the choices
    // and the indexes alone count, as in the file's own rule.
    try {
        trainingChoice = identityAtLoad(values.training, trainingIndex);
        workshopChoice = identityAtLoad(values.workshop, workshopIndex);
        trainingChoiceName = trainingChoice.empty() ? std::string() : values.training.name;
        resolveTrainingChoice();
        resolveWorkshopChoice();
        // A clean file is written back when its lines are missing or stale
        // or an index moved: an install from before the identity lines
        // gets them now. A kept one waits for values other than these.
        if (keep) {
            storedValues(*this, settingsOnDisk.keptValues);
            return;
        }
        StoredSettings now;
        if (!(storedValues(*this, now) == values))
            saveSettings();
    } catch (...) {
        trainingChoice.clear();
        workshopChoice.clear();
        trainingChoiceName.clear();
        trainingMissing = false;
        workshopMissing = false;
        // With no identity to copy, nothing here allocates.
        if (keep)
            storedValues(*this, settingsOnDisk.keptValues);
    }
}

void Kestrune::saveSettings()
{
    // Bytes already on disk are not written again; one stat tells.
    const bool failing = !settingsOnDisk.failure.empty();
    saveSettingsIfChanged(settingsOnDisk, settingsFile(), storedValues(*this, settingsOnDisk.asked));
    logSaveFailure(failing, settingsOnDisk);
}

void Kestrune::saveSettingsEachFrame()
{
    // Made every frame while a list is open: the stat too is made only a few
    // times a second while nothing changes.
    const bool failing = !settingsOnDisk.failure.empty();
    saveSettingsIfChanged(settingsOnDisk, settingsFile(), storedValues(*this, settingsOnDisk.asked),
                          LookAtFile::Paced);
    logSaveFailure(failing, settingsOnDisk);
}
