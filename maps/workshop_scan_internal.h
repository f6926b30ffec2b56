// What the scan's common part (maps/workshop_scan.cpp) and each platform's
// half (maps/workshop_scan_posix.cpp, maps/workshop_scan_windows.cpp) share.
// Only those three files include it, and the tests, for the seam.
#pragma once

#include "maps/workshop_scan.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// What lies at the mods folder's path, links followed.
enum class FolderTest { folder, missing, unreadable };

// What one walk met.
struct WalkOutcome {
    FolderTest test = FolderTest::missing;
    bool stopped = false;        // `entryLimit` entries were listed and more were there
    std::string reason;          // for `unreadable`: the system's words
    std::size_t unloadable = 0;  // rows without a load argument (WorkshopScanResult)
};

// How many more entries a walk may list; `stopped` once one more was there.
struct Budget {
    std::size_t left = 0;
    bool stopped = false;

    // Counts one more entry. False, and stopped, when the limit is reached:
    // the entry is not listed.
    bool take()
    {
        if (left == 0) {
            stopped = true;
            return false;
        }
        --left;
        return true;
    }
};

// The entry limit each scan applies (kScanEntryLimit): a test lowers it for
// a while, and puts it back.
extern std::size_t scanEntryLimit;

// Each platform's half: tests what lies at `folder` and, when it is a folder,
// walks it, appending a row to `rows` for every map file below it. The
// walk lists at most `entryLimit` entries ("." and ".." not counted); once it
// stops there it enters no more folders, and only the entries already listed
// are still looked at. Throws nothing but an allocation failure.
WalkOutcome walkModsFolder(const std::filesystem::path& folder, std::size_t entryLimit, MapList& rows);

// Length of a map file's name without its ".upk", or npos when the name has
// another extension or none. A leading dot does not start an extension, so
// ".upk" alone is not a map while ".Hidden.upk" is.
template <typename Char>
std::size_t mapStemLength(std::basic_string_view<Char> name)
{
    const std::size_t dot = name.rfind(Char('.'));
    if (dot == name.npos || dot == 0)
        return name.npos;
    const Char upk[] = {Char('.'), Char('u'), Char('p'), Char('k')};
    if (name.substr(dot) != std::basic_string_view<Char>(upk, 4))
        return name.npos;
    return dot;
}
