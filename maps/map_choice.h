// One selectable map, and the three lists the plugin chooses from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MapChoice {
    std::string loadArg;  // argument of the load command: package name, pack code or file path
    std::string label;    // text shown on the settings page
};

using MapList = std::vector<MapChoice>;

// Module-wide lists, created when the module loads (in this order) and
// destroyed in reverse when it unloads. A row is removed only by the page's
// "Remove Training Map"; the workshop list is rebuilt by each scan.
extern MapList freeplayMaps;  // the built-in catalogue, 74 rows
extern MapList trainingMaps;  // the user's training packs, from their file
extern MapList workshopMaps;  // maps found below the game's mods folder

// Counts the changes of the lists: whoever changes one (a load, a scan, an
// add or a removal) bumps it, so that what is derived from a list, such as
// the open list's filtered rows, is derived again only after a change.
inline std::uint64_t mapListsChanged = 0;

// The row at `index`, or null when the index lies outside the list. Stored
// indices are never checked against the lists, so every reader goes through here.
inline const MapChoice* rowAt(const MapList& list, std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return nullptr;
    return &list[static_cast<std::size_t>(index)];
}
