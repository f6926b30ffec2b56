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
#include "maps/text_bytes.h"
#include "maps/text_lines.h"

#include <algorithm>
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
// identity lines go. Returns
// how many bytes the seven took when each was a number in range, else npos.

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

std::size_t readTokens(const std::string_view text, StoredSettings& values)
{
    std::string_view rest = text;
    bool allRead = true;
    std::int32_t requeue = 0;
    std::int32_t freeplay = 0, training = 0, workshop = 0;
    std::int32_t* const targets[] = {&requeue, &freeplay, &training, &workshop,
                                     &values.freeplayIndex, &values.trainingIndex, &values.workshopIndex};
    for (std::int32_t* const target : targets)
        if (!readToken(rest, *target)) {
            allRead = false;
            break;
        }

    values.requeue = requeue != 0;
    values.loadFreeplay = freeplay != 0;
    values.loadTraining = training != 0;
    values.loadWorkshop = workshop != 0;
    return allRead ? text.size() - rest.size() : std::string_view::npos;
}

//-----------------------------------------------------------------------------
// Identity lines
//-----------------------------------------------------------------------------

constexpr std::string_view kTrainingKey = "training";
constexpr std::string_view kTrainingNameKey = "training_name";
constexpr std::string_view kWorkshopKey = "workshop";

// "KEY INDEX TEXT": false unless the line reads so, INDEX a whole decimal
// token ("1x" is not 1) and TEXT, less the spaces and tabs after it,
// storable within `longest` bytes.
bool parseKeyedLine(std::string_view line, std::string_view key, std::size_t longest, std::int32_t& index,
                    std::string_view& text)
{
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ')
        return false;
    line.remove_prefix(key.size() + 1);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || space == 0)
        return false;
    const char* const end = line.data() + space;
    const auto [stop, ec] = std::from_chars(line.data(), end, index);
    if (ec != std::errc() || stop != end)
        return false;
    text = withoutTrailingBlanks(line.substr(space + 1));
    return storableIdentity(text, longest);
}

void appendKeyedLine(std::string& text, std::string_view key, std::int32_t index, std::string_view what)
{
    text += key;
    text += ' ';
    text += std::to_string(index);
    text += ' ';
    text += what;
    text += '\n';
}

// Reads the identity lines of `text` onto `values`. True when every line of
// it is blank (spaces and tabs at most) or an identity line taken, each kind
// at most once: nothing in it would be lost by writing the file back.
bool readChoiceLines(std::string_view text, StoredSettings& values)
{
    values.training = {};
    values.workshop = {};
    bool onlyChoices = true;
    bool named = false;
    std::int32_t nameIndex = 0;
    std::string_view name;
    while (!text.empty()) {
        const std::string_view line = takeLine(text);
        std::int32_t index = 0;
        std::string_view what;
        if (parseKeyedLine(line, kTrainingKey, kLongestTrainingCode, index, what)) {
            onlyChoices = onlyChoices && !values.training.stored;
            if (!values.training.stored)
                values.training = {true, index, std::string(what), {}};
        } else if (parseKeyedLine(line, kTrainingNameKey, kLongestStoredName, index, what)) {
            onlyChoices = onlyChoices && !named;
            if (!named) {
                named = true;
                nameIndex = index;
                name = what;
            }
        } else if (parseKeyedLine(line, kWorkshopKey, kLongestPathIdentity, index, what)) {
            onlyChoices = onlyChoices && !values.workshop.stored;
            if (!values.workshop.stored)
                values.workshop = {true, index, std::string(what), {}};
        } else if (!withoutTrailingBlanks(line).empty()) {
            onlyChoices = false;
        }
    }
    // A name names the pack of its own training line only.
    if (named && values.training.stored && nameIndex == values.training.index)
        values.training.name = std::string(name);
    return onlyChoices;
}

}  // namespace

bool storableIdentity(std::string_view identity, std::size_t longest)
{
    if (identity.empty() || identity.size() > longest)
        return false;
    if (identity.back() == ' ' || identity.back() == '\t')
        return false;
    return std::none_of(identity.begin(), identity.end(), isControlByte);
}

//-----------------------------------------------------------------------------
// Text
//-----------------------------------------------------------------------------

SettingsReading parseSettings(std::string_view text, StoredSettings& values)
{
    SettingsReading reading;
    reading.byteOrderMark = skipByteOrderMark(text);
    const std::size_t taken = readTokens(text, values);
    if (taken == std::string_view::npos) {
        // Not all seven: the identity lines are still read, wherever they stand.
        readChoiceLines(text, values);
        return reading;
    }
    // No line of the seven integers is an identity line, so those after
    // them are all there are.
    std::string_view rest = text.substr(taken);
    const std::string_view restOfLine = rest.empty() ? rest : takeLine(rest);
    const bool onlyChoices = readChoiceLines(rest, values);
    reading.allRead = withoutTrailingBlanks(restOfLine).empty() && onlyChoices;
    return reading;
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
    const StoredChoice& training = values.training;
    if (training.stored) {
        appendKeyedLine(text, kTrainingKey, training.index, training.identity);
        if (!training.name.empty())
            appendKeyedLine(text, kTrainingNameKey, training.index, training.name);
    }
    if (values.workshop.stored)
        appendKeyedLine(text, kWorkshopKey, values.workshop.index, values.workshop.identity);
    return text;
}

//-----------------------------------------------------------------------------
// File
//-----------------------------------------------------------------------------

bool readSettingsFile(const std::filesystem::path& file, StoredSettings& values, SettingsReading* reading)
{
    // Through the bounded reader: a FIFO, a device or a file past the limit
    // is not read, so nothing can block or take all memory. Out of memory,
    // the settings stay as they were.
    try {
        std::string text;
        if (!readFileBytes(file, text))
            return false;
        // The file has always been read in text mode, which on Windows ends
        // it at a Ctrl-Z; what follows one would be lost by writing it back.
        const std::size_t length = textModeLength(text);
        const bool cut = length < text.size();
        text.resize(length);
        StoredSettings read = values;
        SettingsReading how = parseSettings(text, read);
        how.allRead = how.allRead && !cut;
        values = read;
        if (reading)
            *reading = how;
        return true;
    } catch (...) {
        return false;
    }
}

bool writeSettingsFile(const std::filesystem::path& file, const StoredSettings& values, std::string* why)
{
    return replaceFileText(file, formatSettings(values), why);
}
