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
#include <cstdint>
#include <string>

//-----------------------------------------------------------------------------
// Tokens
//-----------------------------------------------------------------------------

namespace {

// The tokens are read the way `istream >> int` reads them in the classic
// locale (whatever locale the host sets: digit grouping must not change what
// the file means), which is also the rule the file has always been read by:
// whitespace skipped; no number gives 0 and stops; a number outside 32 bits
// clamps and stops; the end of the text leaves the target as it was and
// stops. A stopped reading reads nothing more, so every later token keeps its
// target. Nothing after the seventh token is looked at: that is where the
// identity lines go.

bool isClassicSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One token into `target`, from the front of `text`, which it moves past
// what it read. False when the reading stops.
bool readToken(std::string_view& text, std::int32_t& target)
{
    std::size_t at = 0;
    while (at < text.size() && isClassicSpace(text[at]))
        ++at;
    if (at == text.size())
        return false;
    // A sign, then the digits: the number ends at the first other character.
    const bool negative = text[at] == '-';
    const std::size_t digits = (negative || text[at] == '+') ? at + 1 : at;
    std::size_t end = digits;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    if (end == digits) {
        target = 0;
        return false;
    }
    // from_chars takes a minus sign but no plus.
    const char* const first = text.data() + (negative ? at : digits);
    std::int32_t value = 0;
    if (std::from_chars(first, text.data() + end, value).ec != std::errc()) {
        target = negative ? INT32_MIN : INT32_MAX;
        return false;
    }
    target = value;
    text.remove_prefix(end);
    return true;
}

void readTokens(std::string_view text, StoredSettings& values)
{
    std::int32_t requeue = 0;
    std::int32_t freeplay = 0, training = 0, workshop = 0;
    std::int32_t* const targets[] = {&requeue, &freeplay, &training, &workshop,
                                     &values.freeplayIndex, &values.trainingIndex, &values.workshopIndex};
    for (std::int32_t* const target : targets)
        if (!readToken(text, *target))
            break;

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
    readTokens(text, values);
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
