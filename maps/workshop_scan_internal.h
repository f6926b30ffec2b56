// What the scan's common part (maps/workshop_scan.cpp) and each platform's
// half (maps/workshop_scan_posix.cpp, maps/workshop_scan_windows.cpp) share.
// Only those three files include it.
#pragma once

#include "maps/workshop_scan.h"

#include <cstddef>
#include <filesystem>
#include <string_view>

// What lies at the mods folder's path, links followed.
enum class FolderTest { folder, missing, unknown };

// Each platform's half: tests what lies at `folder` and, when it is a folder,
// walks it, appending a row to workshopMaps for every map file below it.
// Throws nothing but an allocation failure.
FolderTest walkModsFolder(const std::filesystem::path& folder);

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
