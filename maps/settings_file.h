// The settings file "kestrune_settings.cfg": map type, selected rows and the
// re-queue option, as seven whitespace-separated integers on three lines,
// then what the chosen training pack and workshop map are:
//
//   1
//   0 1 0
//   5 2 0
//   training 2 CODE
//   workshop 0 PATH
//
// A position means another map as soon as a list changes under it (a map
// moved away for a moment, a new one listed before it, a pack line added by
// hand), so each list that has a choice gets a line saying what it is. Every
// reader of the format, older versions included, takes the seven integers
// and ignores what follows them, so a file without those lines is exactly
// what it always was, and one with them still reads the same elsewhere.
//
// CODE is a training pack's code; PATH a workshop map's path below the mods
// folder the scan walked, folders separated by '/' on every platform. Each is
// the rest of its line and may hold spaces. INDEX is the file's own index
// for that list when the line was written: the line counts only while that
// index still stands (a hand edit of the index, or a writer that keeps only
// the three lines, leaves the index alone to count). Index and identity are
// written in one file by one safe write, so they are new or old together.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

inline constexpr const char* kSettingsFileName = "kestrune_settings.cfg";

// One identity line of the file.
struct StoredChoice {
    bool stored = false;  // the file has a valid line for it
    std::int32_t index = 0;
    std::string identity;

    bool operator==(const StoredChoice&) const = default;
};

// The stored values, in file order, then the identity lines.
struct StoredSettings {
    bool requeue = false;
    bool loadFreeplay = false;
    bool loadTraining = false;
    bool loadWorkshop = false;
    std::int32_t freeplayIndex = 0;
    std::int32_t trainingIndex = 0;
    std::int32_t workshopIndex = 0;
    StoredChoice training{};
    StoredChoice workshop{};

    bool operator==(const StoredSettings&) const = default;
};

// Whether `identity` can stand on a line of its own and be told apart from
// any other: not empty, and no control byte (a line end would cut it, a NUL
// would show it cut).
bool storableIdentity(std::string_view identity);

// Reads file text onto `values` by the token rules: flags take the integer
// read (0 when missing or unreadable); an index whose token is never reached
// keeps its value. Then the identity lines (CR LF or LF line ends, the last
// line needing none; no line of the seven integers can read as one): "training INDEX CODE"
// and "workshop INDEX PATH", INDEX a whole decimal token, the identity
// storable; any other line is passed over, and of two lines for one list the
// first counts. Without such a line the list's StoredChoice is not stored.
void parseSettings(std::string_view text, StoredSettings& values);
// The file's exact text (line feeds; text mode adds carriage returns on
// Windows): the three lines, then a line for each stored choice.
std::string formatSettings(const StoredSettings& values);

// False when the file cannot be opened; `values` is then untouched.
bool readSettingsFile(const std::filesystem::path& file, StoredSettings& values);
// Replaces the file whole, or leaves the old one as it was. False on failure,
// with the reason in `why` when it is given (replaceFileBytes, maps/safe_write.h).
bool writeSettingsFile(const std::filesystem::path& file, const StoredSettings& values, std::string* why = nullptr);
