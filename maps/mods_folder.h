// Which mods folder a workshop scan walks. The game may be installed anywhere,
// so the folder is chosen afresh at every scan, in this order:
//   1. the console variable "kestrune_mods_folder", when it is not empty, as given;
//   2. the mods folder of the installation the plugin runs in, when it exists;
//   3. the game's default folder (modsFolder()).
#pragma once

#include "maps/map_choice.h"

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
