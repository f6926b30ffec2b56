// PLACEHOLDER: mods-folder scan.
#include "maps/workshop_scan.h"

const std::filesystem::path& modsFolder()
{
    static const std::filesystem::path folder =
        "C:/Program Files/Epic Games/rocketleague/TAGame/CookedPCConsole/mods";
    return folder;
}

void scanWorkshopMaps(const std::filesystem::path&) { workshopMaps.clear(); }
