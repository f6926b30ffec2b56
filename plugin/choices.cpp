// The chosen training pack and workshop map, followed by what they are
// rather than by where they stood (the settings file keeps that, beside the
// indexes); and the training file, read again before it is rewritten when it
// changed under the plugin, so that nothing the player put there is lost unseen.
//
// Index:
//   - Resolving
//   - The training file
#include "plugin/Kestrune.h"

#include "maps/choice_rule.h"
#include "maps/file_stamp.h"
#include "maps/map_choice.h"
#include "maps/mods_folder.h"
#include "maps/safe_write.h"
#include "maps/training_file.h"

#include <utility>

//-----------------------------------------------------------------------------
// Resolving
//-----------------------------------------------------------------------------

namespace {

// Takes a resolution into the plugin's fields. True when the index moved.
bool take(const ResolvedChoice& resolved, std::int32_t& index, std::string& identity, bool& missing)
{
    const bool moved = resolved.index != index;
    index = resolved.index;
    identity = resolved.identity;
    missing = resolved.missing;
    return moved;
}

}  // namespace

bool Kestrune::resolveTrainingChoice()
{
    const std::string& name = trainingChoiceName;
    const SameNameAt sameName = [&name](std::size_t row) { return trainingMaps[row].label == name; };
    const ResolvedChoice resolved =
        resolveChoice(trainingIndex, trainingChoice, trainingMaps.size(),
                      [](std::size_t row) { return trainingIdentity(trainingMaps[row]); },
                      name.empty() ? SameNameAt() : sameName);
    const bool moved = take(resolved, trainingIndex, trainingChoice, trainingMissing);
    // The row it is now gives the name: of two rows with its code, the one
    // the player chose stays chosen whatever moves around it.
    const MapChoice* row = trainingMissing ? nullptr : rowAt(trainingMaps, trainingIndex);
    if (row)
        trainingChoiceName = row->label;
    return moved;
}

bool Kestrune::resolveWorkshopChoice()
{
    const std::filesystem::path& root = workshopRoot;
    const ResolvedChoice resolved =
        resolveChoice(workshopIndex, workshopChoice, workshopMaps.size(),
                      [&root](std::size_t row) { return workshopIdentity(workshopMaps[row].loadArg, root); });
    return take(resolved, workshopIndex, workshopChoice, workshopMissing);
}

void Kestrune::chooseTrainingRow()
{
    const MapChoice* row = rowAt(trainingMaps, trainingIndex);
    trainingChoice = row ? trainingIdentity(*row) : std::string();
    trainingChoiceName = row ? row->label : std::string();
    trainingMissing = false;
}

void Kestrune::chooseWorkshopRow()
{
    const MapChoice* row = rowAt(workshopMaps, workshopIndex);
    workshopChoice = row ? workshopIdentity(row->loadArg, workshopRoot) : std::string();
    workshopMissing = false;
}

//-----------------------------------------------------------------------------
// The training file
//-----------------------------------------------------------------------------

void Kestrune::loadTrainingList()
{
    // Stamped before the read: an edit made between the two shows as a
    // change at the next add, and the file is read again then.
    trainingOnDisk.stamp = stampOf(kTrainingFileName);
    trainingOnDisk.unread = !loadTrainingMaps() && trainingOnDisk.stamp.exists;
}

bool Kestrune::refreshTrainingList()
{
    const FileStamp now = stampOf(kTrainingFileName);
    // No file: the list is written as it stands, as the first add makes it.
    if (!now.exists)
        return true;
    if (!trainingOnDisk.unread && now == trainingOnDisk.stamp)
        return true;
    MapList rows;
    if (!readTrainingFile(kTrainingFileName, rows)) {
        trainingOnDisk.unread = true;
        return false;
    }
    replaceTrainingMaps(std::move(rows));
    trainingOnDisk = {now, false};
    // A moved index, or a chosen pack gone or back, is saved at once.
    resolveTrainingChoice();
    saveSettings();
    return true;
}

void Kestrune::saveTrainingList()
{
    // A failed write leaves the file as it was, and as it was last seen.
    if (writeTrainingFile(kTrainingFileName, trainingMaps))
        trainingOnDisk = {stampOf(kTrainingFileName), false};
}
