// The settings file "kestrune_settings.cfg".
//
// Index:
//   - Tokens
//   - Identity lines
//   - Text
//   - File
//
// The plugin's load and save of its settings are in plugin/settings.cpp; the
// save check (maps/settings_save_check.cpp) decides when this file is written.
#include "maps/settings_file.h"

#include "maps/safe_write.h"
#include "maps/text_lines.h"

#include <charconv>
#include <istream>
#include <locale>
#include <streambuf>
#include <string>

//-----------------------------------------------------------------------------
// Tokens
//-----------------------------------------------------------------------------

namespace {

// The tokens are read the way `istream >> int` reads them, which is also
// the rule the file has always been read by: whitespace skipped; no number
// gives 0 and stops; a number outside 32 bits clamps and stops; the end of
// the text leaves the target as it was and stops. A stopped stream reads
// nothing more, so every later token keeps its target. Nothing after the
// seventh token is looked at: that is where the identity lines go.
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

//-----------------------------------------------------------------------------
// Identity lines
//-----------------------------------------------------------------------------

// "KEY INDEX IDENTITY": false unless the line reads so, INDEX a whole decimal
// token ("1x" is not 1) and the identity storable.
bool parseChoiceLine(std::string_view line, std::string_view key, StoredChoice& out)
{
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ')
        return false;
    line.remove_prefix(key.size() + 1);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || space == 0)
        return false;
    std::int32_t index = 0;
    const char* const end = line.data() + space;
    const auto [stop, ec] = std::from_chars(line.data(), end, index);
    if (ec != std::errc() || stop != end)
        return false;
    const std::string_view identity = line.substr(space + 1);
    if (!storableIdentity(identity))
        return false;
    out.stored = true;
    out.index = index;
    out.identity = std::string(identity);
    return true;
}

void appendChoiceLine(std::string& text, std::string_view key, const StoredChoice& choice)
{
    if (!choice.stored)
        return;
    text += key;
    text += ' ';
    text += std::to_string(choice.index);
    text += ' ';
    text += choice.identity;
    text += '\n';
}

void readChoiceLines(std::string_view text, StoredSettings& values)
{
    values.training = {};
    values.workshop = {};
    while (!text.empty()) {
        const std::string_view line = takeLine(text);
        if (!values.training.stored && parseChoiceLine(line, "training", values.training))
            continue;
        if (!values.workshop.stored)
            parseChoiceLine(line, "workshop", values.workshop);
    }
}

}  // namespace

bool storableIdentity(std::string_view identity)
{
    if (identity.empty())
        return false;
    for (const char c : identity) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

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
    readChoiceLines(text, values);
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
    appendChoiceLine(text, "training", values.training);
    appendChoiceLine(text, "workshop", values.workshop);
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

bool writeSettingsFile(const std::filesystem::path& file, const StoredSettings& values, std::string* why)
{
    return replaceFileText(file, formatSettings(values), why);
}
