// The choices file "kestrune_choices.txt": which training pack and which
// workshop map the player chose, by what they are, beside the position the
// settings file holds for each.
//
// The settings file keeps only positions, and a position means another map
// as soon as a list changes under it (a map moved away for a moment, a new
// one listed before it, a pack line added by hand). Its format is read by
// older versions and by anything else that reads it, so it stays as it is;
// this file sits beside it:
//
//   training INDEX CODE
//   workshop INDEX PATH
//
// CODE is a training pack's code; PATH a workshop map's path below the mods
// folder the scan walked, folders separated by '/' on every platform. Each is
// the rest of its line and may hold spaces. INDEX is the settings file's
// index when the line was written: the identity counts only while the
// settings file still holds that index.
#pragma once

#include "maps/map_choice.h"

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr const char* kChoicesFileName = "kestrune_choices.txt";

// One line of the file.
struct StoredChoice {
    bool stored = false;  // the file has a line for it
    std::int32_t index = 0;
    std::string identity;

    bool operator==(const StoredChoice&) const = default;
};

struct StoredChoices {
    StoredChoice training;
    StoredChoice workshop;

    bool operator==(const StoredChoices&) const = default;
};

// The file as the plugin object last read or wrote it. It is written only
// when what it would hold differs, and never when it was there but could not
// be read.
struct ChoicesOnDisk {
    std::string bytes;     // as read or written; empty when there is none
    bool writable = true;  // false: it was there and was not read
};

// Whether `identity` can stand on a line of its own: not empty, no line end.
bool storableIdentity(std::string_view identity);

// The lines of the file's text that read as above (CR LF or LF line ends, the
// last line needing none); any other line is passed over, and of two lines
// for one list the first counts.
StoredChoices parseChoices(std::string_view text);
// The file's exact text (line feeds; text mode adds carriage returns on
// Windows): a line for each choice stored, none when nothing is.
std::string formatChoices(const StoredChoices& choices);

// What identifies a training pack: its code, or empty when it cannot stand
// on a line (a workshop map's: workshopIdentity, maps/mods_folder.h).
std::string trainingIdentity(const MapChoice& row);
