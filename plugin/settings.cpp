// The plugin object's own load and save of its settings: its fields to and
// from the settings file (maps/settings_file.h), through the save check that
// skips bytes the file already holds (maps/settings_save_check.h).
#include "plugin/Kestrune.h"

#include "maps/settings_file.h"
#include "maps/settings_save_check.h"

namespace {

StoredSettings storedValues(const Kestrune& plugin)
{
    StoredSettings values;
    values.requeue = plugin.requeue;
    values.loadFreeplay = plugin.loadFreeplay;
    values.loadTraining = plugin.loadTraining;
    values.loadWorkshop = plugin.loadWorkshop;
    values.freeplayIndex = plugin.freeplayIndex;
    values.trainingIndex = plugin.trainingIndex;
    values.workshopIndex = plugin.workshopIndex;
    return values;
}

// Made once: a save that finds nothing to do must cost no allocation.
const std::filesystem::path& settingsFile()
{
    static const std::filesystem::path file = kSettingsFileName;
    return file;
}

}  // namespace

void Kestrune::loadSettings()
{
    // Nothing is known yet of what the file holds (settingsOnDisk is as the
    // object was made): the first save looks, and writes.
    StoredSettings values;
    values.freeplayIndex = freeplayIndex;
    values.trainingIndex = trainingIndex;
    values.workshopIndex = workshopIndex;
    if (!readSettingsFile(settingsFile(), values))
        return;

    requeue = values.requeue;
    stayInLobbyOnWin = false;
    loadFreeplay = values.loadFreeplay;
    loadTraining = values.loadTraining;
    loadWorkshop = values.loadWorkshop;
    freeplayIndex = values.freeplayIndex;
    trainingIndex = values.trainingIndex;
    workshopIndex = values.workshopIndex;
}

void Kestrune::saveSettings()
{
    // Bytes already on disk are not written again; one stat tells.
    saveSettingsIfChanged(settingsOnDisk, settingsFile(), storedValues(*this));
}

void Kestrune::saveSettingsEachFrame()
{
    // Made every frame while a list is open: the stat too is made only a few
    // times a second while nothing changes.
    saveSettingsIfChanged(settingsOnDisk, settingsFile(), storedValues(*this), LookAtFile::Paced);
}
