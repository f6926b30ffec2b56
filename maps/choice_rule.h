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
#include <string_view>

struct ResolvedChoice {
    std::int32_t index = 0;
    std::string identity;  // empty: nothing identifies the choice, the index alone counts
    bool missing = false;  // the identity is in no row: nothing is selected

    bool operator==(const ResolvedChoice&) const = default;
};

// What identifies a training pack: its code less the spaces and tabs after
// it, or empty when that cannot stand on a line or is longer than a code can
// be (a workshop map's: workshopIdentity, maps/mods_folder.h).
std::string trainingIdentity(const MapChoice& row);
// The name the settings file keeps beside a chosen pack's code, which tells
// it from another row of that code: its label less the spaces and tabs after
// it (a view of `label`), or empty when that cannot stand on a line or is
// too long to keep.
std::string_view storedTrainingName(std::string_view label);
// Whether a row's label is the chosen pack's name, as the file keeps names:
// spaces and tabs at the end count for nothing.
bool sameTrainingName(std::string_view label, std::string_view name);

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

// How many rows the rule chooses among for `identity`: those with the same
// name, when names count and any row has it, else all with the identity.
// Only when it is one is the rule's choice beyond doubt; with more, the
// nearest to a position is a guess that a line added or removed by hand can
// make wrong.
std::size_t rowsChosenAmong(const std::string& identity, std::size_t rows, const IdentityOfRow& identityOf,
                            const SameNameAt& sameName = {});
