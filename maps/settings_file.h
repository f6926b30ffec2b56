// The settings file "kestrune_settings.cfg": map type, selected rows and the
// re-queue option, as seven whitespace-separated integers on three lines,
// then what the chosen training pack and workshop map are:
//
//   1
//   0 1 0
//   5 2 0
//   training 2 CODE
//   training_name 2 NAME
//   workshop 0 PATH
//
// A position means another map as soon as a list changes under it (a map
// moved away for a moment, a new one listed before it, a pack line added by
// hand), so each list that has a choice gets a line saying what it is. Every
// reader of the format, older versions included, takes the seven integers
// and ignores what follows them, so a file without those lines is exactly
// what it always was, and one with them still reads the same elsewhere.
//
// CODE is a training pack's code; NAME the pack's name, which tells apart
// two rows of one code; PATH a workshop map's path below the mods folder the
// scan walked, folders separated by '/' on every platform. Each is the rest
// of its line and may hold spaces; spaces and tabs at the end of the line are
// not part of it (a hand edit leaves them). INDEX is the file's own index for
// that list when the line was written: the line counts only while that index
// still stands (a hand edit of the index, or a writer that keeps only the
// three lines, leaves the index alone to count). The name line counts only
// beside a training line of the same INDEX. Versions before the name line
// read "training_name" as a line they do not know, and pass over it. Index
// and identity are written in one file by one safe write, so they are new or
// old together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

inline constexpr const char* kSettingsFileName = "kestrune_settings.cfg";

// The longest identities a line may hold; a longer one is malformed, and its
// line is passed over (a flood of megabytes would otherwise be held, written
// back and logged). A code is at most what the add form's field takes; a
// path at most what Windows allows; a name, far more than the add form's 63
// bytes and still a short line.
inline constexpr std::size_t kLongestTrainingCode = 31;
inline constexpr std::size_t kLongestPathIdentity = 32767;
inline constexpr std::size_t kLongestStoredName = 1024;

// One identity line of the file, and for a training pack its name line.
struct StoredChoice {
    bool stored = false;  // the file has a valid line for it
    std::int32_t index = 0;
    std::string identity;
    std::string name;  // training only: empty when no name line counts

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

// Whether `identity` can stand on a line of its own, read back the same, and
// be told apart from any other: not empty, at most `longest` bytes, no
// control byte (a line end would cut it, a NUL would show it cut), and no
// space or tab at its end (the reader drops those).
bool storableIdentity(std::string_view identity, std::size_t longest = kLongestPathIdentity);

// How a file's text read as settings, which decides whether a load may write
// the file back (plugin/settings.cpp).
struct SettingsReading {
    // Seven integers, each in range, then nothing but blank lines and
    // identity lines this reader takes (each list's at most once): the file
    // holds nothing that writing it back would lose.
    bool allRead = false;
    bool byteOrderMark = false;  // it began with a UTF-8 byte-order mark, skipped
    // Written back, the file would say all it says now, in the writer's own
    // bytes.
    bool clean() const { return allRead && !byteOrderMark; }
};

// Reads file text onto `values` by the token rules, after a UTF-8
// byte-order mark if there is one: flags take the integer read (0 when
// missing or unreadable); an index whose token is never reached keeps its
// value. Then the identity lines (line feed, CR LF or a carriage return
// alone as line ends, the last line needing none; no line of the seven
// integers can read as one): "training INDEX CODE", "training_name INDEX
// NAME" and "workshop INDEX PATH", INDEX a whole decimal token, the identity
// storable once its trailing spaces and tabs are dropped (a code at most
// kLongestTrainingCode bytes, a name kLongestStoredName, a path
// kLongestPathIdentity); any other line is passed over, and of two lines for
// one list the first counts. Without such a line the list's StoredChoice is
// not stored.
SettingsReading parseSettings(std::string_view text, StoredSettings& values);
// The file's exact text (line feeds; text mode adds carriage returns on
// Windows): the three lines, then a line for each stored choice.
std::string formatSettings(const StoredSettings& values);

// False when the file cannot be opened; `values` is then untouched.
// `reading`, when given, says how it read.
bool readSettingsFile(const std::filesystem::path& file, StoredSettings& values, SettingsReading* reading = nullptr);
// Replaces the file whole, or leaves the old one as it was. False on failure,
// with the reason in `why` when it is given (replaceFileBytes, maps/safe_write.h).
bool writeSettingsFile(const std::filesystem::path& file, const StoredSettings& values, std::string* why = nullptr);
