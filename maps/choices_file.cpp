// The choices file "kestrune_choices.txt", and what identifies a row.
//
// Index:
//   - Text
//   - Identities
#include "maps/choices_file.h"

#include "maps/text_lines.h"

#include <charconv>

//-----------------------------------------------------------------------------
// Text
//-----------------------------------------------------------------------------

bool storableIdentity(std::string_view identity)
{
    // An empty identity would leave nothing after the index, and a carriage return or line feed
    // would cut the line in two when read back. Spaces pass, since the identity is the last field.
    return !identity.empty() && identity.find_first_of("\r\n") == std::string_view::npos;
}

namespace {

// "KEY INDEX IDENTITY": false unless the line reads so, with a storable identity.
bool parseLine(std::string_view line, std::string_view key, StoredChoice& out)
{
    // The length test comes first so that line[key.size()] is in range. Requiring a space there
    // keeps a longer word that merely begins with the key from matching.
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ')
        return false;
    line.remove_prefix(key.size() + 1);
    const std::size_t space = line.find(' ');
    // Refuses a line with no identity field, and one with two spaces after the key, where the
    // index would be empty.
    if (space == std::string_view::npos || space == 0)
        return false;
    std::int32_t index = 0;
    const char* const end = line.data() + space;
    const auto [stop, ec] = std::from_chars(line.data(), end, index);
    // The number must fill the whole field: "3x" stops early and a value beyond 32 bits reports an
    // error. A minus sign is accepted, so a negative index can come out of here.
    if (ec != std::errc() || stop != end)
        return false;
    // Everything after the second space, so "training 3 AB CD" gives index 3 and identity "AB CD".
    const std::string_view identity = line.substr(space + 1);
    if (!storableIdentity(identity))
        return false;
    // Written only once every check has passed, so a refused line leaves the choice unstored and a
    // later good line for the same key can still fill it.
    out.stored = true;
    out.index = index;
    out.identity = std::string(identity);
    return true;
}

void appendLine(std::string& text, std::string_view key, const StoredChoice& choice)
{
    if (!choice.stored)
        return;
    text += key;
    text += ' ';
    text += std::to_string(choice.index);
    text += ' ';
    // Not checked here: the caller must supply a storable identity, or parseLine will refuse the
    // line.
    text += choice.identity;
    text += '\n';
}

}  // namespace

StoredChoices parseChoices(std::string_view text)
{
    StoredChoices choices;
    while (!text.empty()) {
        const std::string_view line = takeLine(text);
        if (!choices.training.stored && parseLine(line, "training", choices.training))
            continue;
        if (!choices.workshop.stored)
            parseLine(line, "workshop", choices.workshop);
    }
    return choices;
}

std::string formatChoices(const StoredChoices& choices)
{
    std::string text;
    // The order is fixed, so equal choices give identical bytes and texts can be compared
    // directly.
    appendLine(text, "training", choices.training);
    appendLine(text, "workshop", choices.workshop);
    return text;
}

//-----------------------------------------------------------------------------
// Identities
//-----------------------------------------------------------------------------

std::string trainingIdentity(const MapChoice& row)
{
    // An empty result makes resolveChoice go by the index alone.
    return storableIdentity(row.loadArg) ? row.loadArg : std::string();
}
