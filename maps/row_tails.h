// What tells apart rows of one list that share a label: two packs given the
// same name, two workshop maps whose files have the same name in different
// folders. The settings page draws it after such a row's label.
#pragma once

#include "maps/map_choice.h"

#include <functional>
#include <string>
#include <vector>

// One entry per row of `packs`: the pack's code when another row has the same
// label, empty when its label is its own.
std::vector<std::string> packTails(const MapList& packs);

// One entry per row of `maps`: empty when its label is its own; otherwise the
// folder of its path below the mods folder ('/' between names, as
// `pathBelow` gives it), cut from the left to the fewest trailing folder
// names that no other row of the same label ends its folder with. A map
// directly in the mods folder has the folder ".". `pathBelow` is asked only
// for rows whose label is shared.
std::vector<std::string> folderTails(const MapList& maps,
                                     const std::function<std::string(const MapChoice&)>& pathBelow);
