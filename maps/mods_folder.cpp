// The choice of the mods folder, and the little that a rescan needs besides
// the walk itself (maps/workshop_scan.cpp).
//
// Index:
//   - The choice
//   - A workshop map's identity
//   - Rows' paths read as bytes
//
// Each platform's half (the running executable, the variable's text as a
// path) is in maps/mods_folder_posix.cpp and maps/mods_folder_windows.cpp.
#include "maps/mods_folder.h"

#include "maps/settings_file.h"
#include "maps/workshop_scan.h"

#include <algorithm>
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
// A workshop map's identity
//-----------------------------------------------------------------------------

namespace {

std::string workshopIdentityOrThrow(std::string_view loadArg, const fs::path& folder)
{
    // The scan writes a row's path as the folder's own, a separator, then the
    // names below it; the row's path is read back in the same narrow code
    // page it was written in, so the folder's part compares exactly.
    const fs::path::string_type whole = settingPath(loadArg).native();
    const fs::path::string_type& root = folder.native();
    if (root.empty() || whole.size() <= root.size() || whole.compare(0, root.size(), root) != 0)
        return {};
    fs::path::string_type below = whole.substr(root.size());
    const auto separator = [](fs::path::value_type c) { return c == '/' || c == fs::path::preferred_separator; };
    below.erase(below.begin(), std::find_if_not(below.begin(), below.end(), separator));
    // '/' on every platform, so that it reads the same everywhere; on POSIX
    // a backslash is part of a name and stays.
    std::replace(below.begin(), below.end(), static_cast<fs::path::value_type>(fs::path::preferred_separator),
                 static_cast<fs::path::value_type>('/'));
    const std::u8string text = fs::path(below).u8string();
    std::string identity(text.begin(), text.end());
    // A line end in a name would cut its line in the settings file, and a
    // NUL would show it cut.
    return storableIdentity(identity) ? identity : std::string();
}

}  // namespace

std::string workshopIdentity(std::string_view loadArg, const fs::path& folder)
{
    // A name with no UTF-8 form, or no memory left: nothing identifies the row.
    try {
        return workshopIdentityOrThrow(loadArg, folder);
    } catch (...) {
        return {};
    }
}

//-----------------------------------------------------------------------------
// Rows' paths read as bytes
//-----------------------------------------------------------------------------

std::string_view pathBelow(std::string_view loadArg, std::string_view folder)
{
    if (folder.empty() || loadArg.size() <= folder.size() || loadArg.compare(0, folder.size(), folder) != 0)
        return loadArg;
    std::size_t from = folder.size();
    while (from < loadArg.size() && separatesNames(loadArg, from))
        ++from;
    return from < loadArg.size() ? loadArg.substr(from) : loadArg;
}

WorkshopIdentityMatch::WorkshopIdentityMatch(std::string_view identity, const fs::path& folder)
    : identity_(identity), folder_(folder), folderBytes_(narrowFolder(folder))
{
    bytes_ = narrowFromUtf8(identity, below_);
}

bool WorkshopIdentityMatch::operator()(std::string_view loadArg) const
{
    // No row's identity is empty or holds a line end (workshopIdentity).
    if (!storableIdentity(identity_))
        return false;
    // An identity with no narrow form: no row's path can hold it as bytes,
    // but the rule is the identity's, so each row is asked as before.
    if (!bytes_)
        return workshopIdentity(loadArg, folder_) == identity_;
    // As workshopIdentity reads the row: below the folder, past the
    // separators after it, each separator read as '/'.
    if (folderBytes_.empty() || loadArg.size() <= folderBytes_.size() ||
        loadArg.compare(0, folderBytes_.size(), folderBytes_) != 0)
        return false;
    std::size_t from = folderBytes_.size();
    while (from < loadArg.size() && separatesNames(loadArg, from))
        ++from;
    if (loadArg.size() - from != below_.size())
        return false;
    for (std::size_t i = 0; i < below_.size(); ++i) {
        const char c = loadArg[from + i];
        const bool separator = (c == '/' || c == '\\') && separatesNames(loadArg, from + i);
        if (separator ? below_[i] != '/' : c != below_[i])
            return false;
    }
    return true;
}
