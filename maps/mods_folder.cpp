// The choice of the mods folder, and the little that a rescan needs besides
// the walk itself (maps/workshop_scan.cpp).
//
// Index:
//   - The choice
//   - Rescans
//
// Each platform's half (the running executable, the variable's text as a
// path) is in maps/mods_folder_posix.cpp and maps/mods_folder_windows.cpp.
#include "maps/mods_folder.h"

#include "maps/workshop_scan.h"

#include <system_error>

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// The choice
//-----------------------------------------------------------------------------

fs::path installModsFolder(const fs::path& executable)
{
    // Up from the executable's folder by dropping names, never by "..", so
    // that the folder shown and sent in load commands reads plainly.
    fs::path up = executable.parent_path();
    for (int level = 0; level < 2; ++level) {
        if (!up.has_relative_path())
            return {};
        up = up.parent_path();
    }
    return up / "TAGame" / "CookedPCConsole" / "mods";
}

fs::path chooseModsFolder(std::string_view setting, const fs::path& executable)
{
    if (!setting.empty())
        return settingPath(setting);
    const fs::path installed = installModsFolder(executable);
    std::error_code ec;
    if (!installed.empty() && fs::is_directory(installed, ec))
        return installed;
    return modsFolder();
}

std::string shownPath(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

//-----------------------------------------------------------------------------
// Rescans
//-----------------------------------------------------------------------------

std::int32_t positionOf(const MapList& list, std::string_view loadArg, std::int32_t fallback)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].loadArg == loadArg)
            return static_cast<std::int32_t>(i);
    return fallback;
}
