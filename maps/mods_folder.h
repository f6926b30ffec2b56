// Which mods folder a workshop scan walks. The game may be installed anywhere,
// so the folder is chosen afresh at every scan, in this order:
//   1. the console variable "kestrune_mods_folder", when it is not empty, as given;
//   2. the mods folder of the installation the plugin runs in, when it exists;
//   3. the game's default folder (modsFolder()).
#pragma once

#include "maps/map_choice.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The game's executable lies in <install>/Binaries/Win64: the mods folder of
// that installation is <install>/TAGame/CookedPCConsole/mods, built from the
// executable's path by dropping names (no ".." in it). Empty when the
// executable's folder has no two folders above it.
std::filesystem::path installModsFolder(const std::filesystem::path& executable);

// The running process's own executable; empty when the system will not say.
std::filesystem::path runningExecutable();

// The variable's text as a path. On Windows it is read in the code page that
// the scan's narrow paths are written in, so a path shown back by the plugin
// names the same folder when typed in.
std::filesystem::path settingPath(std::string_view setting);

// The longest path Windows allows, in the variable's bytes. A longer value
// names no folder anywhere, and is not made into a path at all: the
// library splits a path into its parts as it makes it, at a cost that grew
// far beyond the text's length (seconds and hundreds of megabytes for 10 MB
// of "d/").
inline constexpr std::size_t kLongestModsFolder = 32767;

// True when "kestrune_mods_folder" holds a value too long for any path: the
// scan does not look at it.
inline bool modsFolderTooLong(std::string_view setting) { return setting.size() > kLongestModsFolder; }

// The folder to scan, by the three rules above. `setting` is not too long.
std::filesystem::path chooseModsFolder(std::string_view setting,
                                       const std::filesystem::path& executable);

// A path as the settings page shows it (UTF-8).
std::string shownPath(const std::filesystem::path& path);

// What identifies a workshop map across rescans and loads: its path below
// `folder`, the folder the scan that found it walked, with '/' between
// folders on every platform, in UTF-8. Empty when the row is not below that
// folder or its path cannot stand on a line of its own.
std::string workshopIdentity(std::string_view loadArg, const std::filesystem::path& folder);

//-- Rows' paths read as bytes ----------------------------------------------
// A scan writes a row's loadArg as the folder's narrow path, a separator and
// the names below it (maps/workshop_scan.h). What a long list needs of every
// row reads those bytes as they stand, without making a path of each.

// The bytes every row found by a scan of `folder` begins with: the folder's
// path in the narrow form the scan writes. Empty when it has none.
std::string narrowFolder(const std::filesystem::path& folder);

// The row's path below the folder whose narrowFolder is `folder`: what
// follows it, less the separators right after it; the whole of `loadArg`
// when it does not begin with it, or nothing follows.
std::string_view pathBelow(std::string_view loadArg, std::string_view folder);

// Whether byte `at` of the narrow path `path` separates two names: a '/',
// and on Windows a '' too, unless it is the second byte of a double-byte
// character.
bool separatesNames(std::string_view path, std::size_t at);

// Whether byte `at` of the narrow path `path` begins a character: it is not
// inside a UTF-8 sequence, nor on Windows the second byte of a double-byte
// character.
bool startsCharacter(std::string_view path, std::size_t at);

// A piece of a narrow path, beginning with a character, as the page shows
// it: UTF-8, '/' between names.
std::string shownPathPiece(std::string_view piece);

// The UTF-8 `text` in the narrow form of paths; false when it has none.
bool narrowFromUtf8(std::string_view text, std::string& narrow);

// Which rows are the workshop map an identity names, found by comparing
// bytes: the identity is made into the narrow form of the rows' paths once,
// not each row's path into an identity. A row matches exactly when
// workshopIdentity(row's loadArg, folder) == identity.
class WorkshopIdentityMatch {
public:
    WorkshopIdentityMatch(std::string_view identity, const std::filesystem::path& folder);
    bool operator()(std::string_view loadArg) const;

private:
    std::string identity_;
    std::filesystem::path folder_;
    std::string folderBytes_;  // narrowFolder(folder)
    std::string below_;        // the identity in the rows' narrow form ('/' between names)
    bool bytes_ = false;       // below_ holds it; otherwise each row is made into an identity
};

