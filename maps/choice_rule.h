// Which row a chosen training pack or workshop map is, once its list or the
// files on disk have changed: the decision alone, from plain values.
//
// A choice is a position (the settings file's index) and, when known, what
// the row there was (its identity, maps/settings_file.h) and, while the
// plugin runs, the name it had. The position holds while the row there is
// still that map; otherwise the choice follows the map to where it now
// stands; a map no longer listed is missing, and no other map is put in its
// place.
#pragma once

#include "maps/map_choice.h"
#include "maps/settings_file.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct ResolvedChoice {
    std::int32_t index = 0;
    std::string identity;  // empty: nothing identifies the choice, the index alone counts
    bool missing = false;  // the identity is in no row: nothing is selected

    bool operator==(const ResolvedChoice&) const = default;
};

// What identifies a training pack: its code, or empty when it cannot stand
// on a line (a workshop map's: workshopIdentity, maps/mods_folder.h).
std::string trainingIdentity(const MapChoice& row);

// The identity a load starts from: the stored one, but only while the
// settings file still holds the index it was stored beside. Another index
// there means something else (an older version, a hand edit) changed the
// settings file, whose index then holds; empty then, and when nothing is stored.
std::string identityAtLoad(const StoredChoice& stored, std::int32_t settingsIndex);

// The identity of row `row` of a list of `rows` rows; empty when nothing
// storable identifies it.
using IdentityOfRow = std::function<std::string(std::size_t row)>;
// Whether row `row` has the name the chosen map had when it was last chosen
// or resolved; null where names tell nothing apart (workshop paths are unique).
using SameNameAt = std::function<bool(std::size_t row)>;

// The rule:
//   - no identity: the index holds as it is; the row at it, when it is
//     inside the list and has one, gives the identity from now on;
//   - of the rows with the identity, those with the same name, if any, then
//     the one nearest the index (the row at it first, then the nearer above
//     before the one as far below): a line added by hand above two equal
//     rows never moves the choice from one to the other;
//   - no row with the identity: the choice is missing; the index stays.
ResolvedChoice resolveChoice(std::int32_t index, const std::string& identity, std::size_t rows,
                             const IdentityOfRow& identityOf, const SameNameAt& sameName = {});
