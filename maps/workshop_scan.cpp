// The mods-folder scan: every ".upk" file below the game's mods folder
// becomes a row of workshopMaps.
//
// Each platform's half holds the game's default mods folder and the walk:
// maps/workshop_scan_windows.cpp (entries listed by handle, narrow paths) and
// maps/workshop_scan_posix.cpp (the walk by directory descriptors). What they
// share with this file (the test of the folder, the entry limit, map file
// names) is in maps/workshop_scan_internal.h.
//
// Nothing here throws on a file-system error: a folder below the mods
// folder that cannot be listed is skipped, an entry that cannot be tested is
// passed over, and the rows found so far are kept. A map whose path has no
// narrow form (Windows) is listed by its name, without a load argument, and
// counted. A mods folder that cannot be read says why, for the page. Out of
// memory the scan throws, before workshopMaps is touched: the rows are found
// apart and taken in whole (the plugin's caller catches it at the edge to
// the host, plugin/boundary.h).
#include "maps/workshop_scan.h"

#include "maps/workshop_scan_internal.h"

std::size_t scanEntryLimit = kScanEntryLimit;

WorkshopScanResult findWorkshopMaps(const std::filesystem::path& folder, MapList& rows)
{
    WalkOutcome outcome = walkModsFolder(folder, scanEntryLimit, rows);
    WorkshopScanResult result;
    result.missing = outcome.test == FolderTest::missing;
    if (outcome.stopped)
        result.stoppedAfter = scanEntryLimit;
    result.unloadable = outcome.unloadable;
    if (outcome.test == FolderTest::unreadable)
        result.unreadable = std::move(outcome.reason);
    return result;
}

WorkshopScanResult scanWorkshopMaps(const std::filesystem::path& folder)
{
    MapList rows;
    WorkshopScanResult result = findWorkshopMaps(folder, rows);
    replaceWorkshopMaps(std::move(rows));
    return result;
}
