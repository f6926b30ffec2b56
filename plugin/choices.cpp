// The chosen training pack and workshop map, followed by what they are
// rather than by where they stood (the settings file keeps that, beside the
// indexes); and the training file, read again before every rewrite, so that
// nothing the player put there is lost unseen.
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
#include "maps/settings_file.h"
#include "maps/training_file.h"
#include "plugin/boundary.h"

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

// The rule's two questions about the rows of trainingMaps, for the chosen
// pack of `name` (empty: names tell nothing).
std::string packIdentity(std::size_t row) { return trainingIdentity(trainingMaps[row]); }

SameNameAt sameNameAs(const std::string& name)
{
    if (name.empty())
        return {};
    return [&name](std::size_t row) { return sameTrainingName(trainingMaps[row].label, name); };
}

}  // namespace

bool Kestrune::resolveTrainingChoice()
{
    const ResolvedChoice resolved = resolveChoice(trainingIndex, trainingChoice, trainingMaps.size(), packIdentity,
                                                  sameNameAs(trainingChoiceName));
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
    const std::string& identity = workshopChoice;
    // With an identity the rule only asks whether a row has it: each row's
    // path is compared with it as bytes (the identity made narrow once), not
    // made into an identity, which for 100,000 maps cost most of a load.
    // The row that has it answers with it, every other with nothing.
    const WorkshopIdentityMatch matches(identity, root);
    const ResolvedChoice resolved =
        resolveChoice(workshopIndex, identity, workshopMaps.size(), [&](std::size_t row) {
            const std::string& loadArg = workshopMaps[row].loadArg;
            if (identity.empty())
                return workshopIdentity(loadArg, root);
            return matches(loadArg) ? identity : std::string();
        });
    return take(resolved, workshopIndex, workshopChoice, workshopMissing);
}

bool Kestrune::trainingChoiceBeyondDoubt(const MapChoice& shown) const
{
    if (trainingMissing)
        return false;
    // Nothing identifies it: the index alone, and only while the row there
    // is still the one shown.
    if (trainingChoice.empty()) {
        const MapChoice* row = rowAt(trainingMaps, trainingIndex);
        return row && *row == shown;
    }
    return rowsChosenAmong(trainingChoice, trainingMaps.size(), packIdentity, sameNameAs(shown.label)) == 1;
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
    trainingOnDisk = {};
    if (loadTrainingMaps(kTrainingFileName, &trainingNotPlainText, &trainingOnDisk.bytes))
        trainingOnDisk.change = mapListsChanged;
    plantedFault("training_read");  // a test's fault after the read, inside onLoad's step
}

bool Kestrune::refreshTrainingList(bool* changedOnDisk, bool* settingsFileToo)
{
    if (changedOnDisk)
        *changedOnDisk = false;
    if (settingsFileToo)
        *settingsFileToo = false;
    // Read every time, whatever its stamp says: a hand edit that keeps the
    // size and lands within the clock's tick of the last read or write
    // leaves the stamp as it was, and would be lost under the next write. A
    // click is rare, and a long list is read and compared in a few
    // milliseconds (docs/performance.md).
    MapList rows;
    bool changed = false;
    const bool known = lastChangeOf(trainingMaps, trainingOnDisk.change);
    if (!rereadTrainingFile(kTrainingFileName, trainingMaps, rows, changed, &trainingNotPlainText,
                            known ? &trainingOnDisk.bytes : nullptr))
        // No file: the list is written as it stands, as the first add makes
        // it. One that is there but unread (or not plain text) is never
        // replaced.
        return !stampOf(kTrainingFileName).exists;
    // Packs written into the settings file would be lost at its next save.
    if (sameFile(stampOf(kTrainingFileName), stampOf(kSettingsFileName))) {
        if (settingsFileToo)
            *settingsFileToo = true;
        return false;
    }
    // Unchanged, as it mostly is: the list and what follows it stay as they are.
    if (!changed)
        return true;
    if (changedOnDisk)
        *changedOnDisk = true;
    replaceTrainingMaps(std::move(rows));
    // A moved index, or a chosen pack gone or back, is saved at once.
    resolveTrainingChoice();
    saveSettings();
    return true;
}

bool Kestrune::saveTrainingList(const MapList& rows, std::string& why)
{
    std::string written;
    if (!writeTrainingFile(kTrainingFileName, rows, &why, &written))
        return false;
    // The edit that handed over `rows` makes them the list right after its
    // store took them, as the list's next change (maps/map_choice.h).
    trainingOnDisk.bytes.swap(written);
    trainingOnDisk.change = mapListsChanged + 1;
    return true;
}
