// Workshop maps: the ".upk" files below the game's mods folder.
#pragma once

#include "maps/map_choice.h"

#include <cstddef>
#include <filesystem>
#include <string>

// The game's mods folder. On Windows the absolute path of the game's
// installation; elsewhere the same path with '/' separators, which is
// relative and so lives under the host's working directory.
const std::filesystem::path& modsFolder();

// The most entries one scan lists. A mods folder set to "/" or "C:\" would
// otherwise be walked whole, on the game's thread, at every load and rescan.
inline constexpr std::size_t kScanEntryLimit = 100000;

// What a scan met besides its rows, for the plugin's log and the settings
// page's status line.
struct WorkshopScanResult {
    bool missing = false;          // there is no folder at the mods folder's path
    std::size_t stoppedAfter = 0;  // entries listed when the walk stopped at the limit (the
                                   // rows are those met before); 0 when it did not stop
    std::string unreadable;        // why the mods folder cannot be read (the system's
                                   // words); empty when it could
    bool tooLong = false;          // the folder's path is longer than any system allows
                                   // (kLongestModsFolder): it was not looked at
    std::size_t unloadable = 0;    // maps listed that cannot be loaded: their path has
                                   // no form in the narrow code page the game is given
                                   // paths in (Windows), so their row has no loadArg

    bool operator==(const WorkshopScanResult&) const = default;
};

// Appends to `rows` the map files below `folder`, in the walk's order,
// listing at most kScanEntryLimit entries (the maps met before the walk
// stops there are kept). Says in its result what it met besides maps; the
// plugin logs it. workshopMaps is not touched. Throws nothing but an
// allocation failure.
WorkshopScanResult findWorkshopMaps(const std::filesystem::path& folder, MapList& rows);

// Rebuilds workshopMaps from `folder` (findWorkshopMaps, then
// replaceWorkshopMaps). Throws nothing but an allocation failure, and then
// workshopMaps is as it was.
WorkshopScanResult scanWorkshopMaps(const std::filesystem::path& folder = modsFolder());
