// The mods-folder scan: every ".upk" file below the game's mods folder
// becomes a row of workshopMaps.
//
// Each platform's half holds the game's default mods folder and the walk:
// maps/workshop_scan_windows.cpp (entries listed by handle, narrow paths) and
// maps/workshop_scan_posix.cpp (the walk by directory descriptors). What they
// share with this file (the test of the folder, the entry limit, map file
// names) is in maps/workshop_scan_internal.h.
//
// The scan runs inside onLoad, which must return normally, so nothing here
// throws on a file-system error: a folder below the mods folder that cannot
// be listed is skipped, an entry that cannot be tested or named in the narrow
// encoding is passed over, and the rows found so far are kept. A mods folder
// that cannot be read says why, for the page. Out of memory, the list is
// left empty.
#include "maps/workshop_scan.h"

#include "maps/workshop_scan_internal.h"

std::size_t scanEntryLimit = kScanEntryLimit;

WorkshopScanResult scanWorkshopMaps(const std::filesystem::path& folder)
{
    workshopMaps.clear();
    ++mapListsChanged;
    WorkshopScanResult result;
    // onLoad goes on whatever happens here: out of memory, the list is empty.
    try {
        WalkOutcome outcome = walkModsFolder(folder, scanEntryLimit);
        result.missing = outcome.test == FolderTest::missing;
        if (outcome.stopped)
            result.stoppedAfter = scanEntryLimit;
        if (outcome.test == FolderTest::unreadable)
            result.unreadable = std::move(outcome.reason);
    } catch (...) {
        MapList().swap(workshopMaps);
        result = WorkshopScanResult{};
    }
    return result;
}
