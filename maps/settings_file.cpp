// The settings file "kestrune_settings.cfg".
//
// Index:
//   - Text
//   - File
//
// The plugin's load and save of its settings are in the save check
// (maps/settings_save_check.cpp), which decides when this file is written.
#include "maps/settings_file.h"

#include "maps/safe_write.h"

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
        // The file has always been read in text mode, which on Windows ends
        // it at a Ctrl-Z.
        text.resize(textModeLength(text));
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
