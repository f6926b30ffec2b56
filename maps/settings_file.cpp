// PLACEHOLDER: settings file reader and writer.
#include "maps/settings_file.h"

#include "plugin/Kestrune.h"

void parseSettings(std::string_view, StoredSettings&) {}
std::string formatSettings(const StoredSettings&) { return {}; }
bool readSettingsFile(const std::filesystem::path&, StoredSettings&) { return false; }
bool writeSettingsFile(const std::filesystem::path&, const StoredSettings&) { return false; }

void Kestrune::loadSettings() {}
void Kestrune::saveSettings() {}
