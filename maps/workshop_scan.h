// Workshop maps: the ".upk" files below the game's mods folder.
#pragma once

#include "maps/map_choice.h"

#include <filesystem>

// The game's mods folder. On Windows the absolute path of the game's
// installation; elsewhere the same path with '/' separators, which is
// relative and so lives under the host's working directory.
const std::filesystem::path& modsFolder();

// Rebuilds workshopMaps by walking `folder`. Logs "Mods folder not found"
// when there is no folder there. Never throws.
void scanWorkshopMaps(const std::filesystem::path& folder = modsFolder());
