// The settings file "kestrune_settings.cfg".
//
// Index:
//   - Text
//   - File
//   - Plugin object
#include "maps/settings_file.h"

#include "maps/safe_write.h"
#include "maps/settings_save_check.h"
#include "plugin/Kestrune.h"

#include <algorithm>
#include <istream>
#include <locale>
#include <streambuf>
#include <string>

namespace {

// The tokens are read the way `istream >> int` reads them, which is also
// the rule the file has always been read by: whitespace skipped; no number
// gives 0 and stops; a number outside 32 bits clamps and stops; the end of
// the text leaves the target as it was and stops. A stopped stream reads
// nothing more, so every later token keeps its target.
void readTokens(std::istream& in, StoredSettings& values)
{
    // Always the classic locale: a host that sets a global one with digit
    // grouping must not change what the file means.
    in.imbue(std::locale::classic());

    std::int32_t requeue = 0;
    in >> requeue;
    std::int32_t freeplay = 0, training = 0, workshop = 0;
    in >> freeplay >> training >> workshop;
    in >> values.freeplayIndex >> values.trainingIndex >> values.workshopIndex;

    values.requeue = requeue != 0;
    values.loadFreeplay = freeplay != 0;
    values.loadTraining = training != 0;
    values.loadWorkshop = workshop != 0;
}

}  // namespace

//-----------------------------------------------------------------------------
// Text
//-----------------------------------------------------------------------------

void parseSettings(std::string_view text, StoredSettings& values)
{
    // Read in place: no copy of a large file's text.
    struct ViewBuffer : std::streambuf {
        explicit ViewBuffer(std::string_view view)
        {
            char* const begin = const_cast<char*>(view.data());  // only ever read
            setg(begin, begin, begin + view.size());
        }
    } buffer(text);
    std::istream in(&buffer);
    readTokens(in, values);
}

std::string formatSettings(const StoredSettings& values)
{
    const auto flag = [](bool on) { return on ? "1" : "0"; };
    std::string text;
    text += flag(values.requeue);
    text += '\n';
    text += flag(values.loadFreeplay);
    text += ' ';
    text += flag(values.loadTraining);
    text += ' ';
    text += flag(values.loadWorkshop);
    text += '\n';
    text += std::to_string(values.freeplayIndex);
    text += ' ';
    text += std::to_string(values.trainingIndex);
    text += ' ';
    text += std::to_string(values.workshopIndex);
    text += '\n';
    return text;
}

//-----------------------------------------------------------------------------
// File
//-----------------------------------------------------------------------------

bool readSettingsFile(const std::filesystem::path& file, StoredSettings& values)
{
    // Through the bounded reader: a FIFO, a device or a file past the limit
    // is not read, so nothing can block or take all memory. Out of memory,
    // the settings stay as they were.
    try {
        std::string text;
        if (!readFileBytes(file, text))
            return false;
#if defined(_WIN32)
        // The file has always been read in text mode there, where Ctrl-Z ends it.
        text.resize(std::min(text.find('\x1a'), text.size()));
#endif
        StoredSettings read = values;
        parseSettings(text, read);
        values = read;
        return true;
    } catch (...) {
        return false;
    }
}

bool writeSettingsFile(const std::filesystem::path& file, const StoredSettings& values)
{
    return replaceFileText(file, formatSettings(values));
}

//-----------------------------------------------------------------------------
// Plugin object
//-----------------------------------------------------------------------------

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
    // The file was read, not written by this plugin: the next save looks.
    forgetWrittenSettings();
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
    saveSettingsIfChanged(settingsFile(), storedValues(*this));
}

void Kestrune::saveSettingsEachFrame()
{
    // Made every frame while a list is open: the stat too is made only a few
    // times a second while nothing changes.
    saveSettingsIfChanged(settingsFile(), storedValues(*this), LookAtFile::Paced);
}
