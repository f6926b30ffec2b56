// The settings file "kestrune_settings.cfg": map type, selected rows and the
// re-queue option, as seven whitespace-separated integers on three lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

inline constexpr const char* kSettingsFileName = "kestrune_settings.cfg";

// The seven stored values, in file order.
struct StoredSettings {
    bool requeue = false;
    bool loadFreeplay = false;
    bool loadTraining = false;
    bool loadWorkshop = false;
    std::int32_t freeplayIndex = 0;
    std::int32_t trainingIndex = 0;
    std::int32_t workshopIndex = 0;

    bool operator==(const StoredSettings&) const = default;
};

// Reads file text onto `values` by the token rules: flags take the integer
// read (0 when missing or unreadable); an index whose token is never reached
// keeps its value.
void parseSettings(std::string_view text, StoredSettings& values);
// The file's exact text (line feeds; text mode adds carriage returns on Windows).
std::string formatSettings(const StoredSettings& values);

// False when the file cannot be opened; `values` is then untouched.
bool readSettingsFile(const std::filesystem::path& file, StoredSettings& values);
// Replaces the file whole, or leaves the old one as it was. False on failure.
bool writeSettingsFile(const std::filesystem::path& file, const StoredSettings& values);
