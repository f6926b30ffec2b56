// The training-pack file "training_maps.txt": one "code,name" line per pack.
#pragma once

#include "maps/map_choice.h"

#include <filesystem>
#include <string>
#include <string_view>

inline constexpr const char* kTrainingFileName = "training_maps.txt";

// Rows of the file's text, after a UTF-8 byte-order mark if there is one:
// split at the first comma; empty lines and lines without a comma are
// skipped; nothing is trimmed. A line ends at a line feed, a carriage return
// and a line feed, or a carriage return alone, mixed as they come; the last
// needs no line end.
MapList parseTrainingMaps(std::string_view text);
// Whether a file's bytes can be a list of packs at all: not UTF-16 or
// UTF-32 (the byte-order mark of either, or a NUL in the first two bytes). A
// file that is not is read as no rows, and never written over.
bool plainText(std::string_view bytes);
std::string formatTrainingMaps(const MapList& rows);

// Replaces the file whole, or leaves the old one as it was. False on failure,
// and `why`, when given, says why in the system's words; on success
// `written`, when given, holds the bytes the file now holds. Never throws.
bool writeTrainingFile(const std::filesystem::path& file, const MapList& rows, std::string* why = nullptr,
                       std::string* written = nullptr);

// The file's rows into `rows`, and its bytes into `read` when given. False,
// with both untouched, when the file is not read: missing, not a regular
// file, too large, unreadable, no memory, or not plain text (then
// `notPlainText`, when given, is set; it is cleared for a file read).
bool readTrainingFile(const std::filesystem::path& file, MapList& rows, bool* notPlainText = nullptr,
                      std::string* read = nullptr);

// Reads the file again to learn whether it still holds `current`. False when
// it is not read (as readTrainingFile). Otherwise true, and `changed` says
// whether its rows differ from `current`; if they do, they go into `rows`.
// A file that is byte for byte what `current` is written as, as it is unless
// edited by hand, is compared as text and not split into rows again; when
// `known` holds bytes known to be `current`'s (what writing it last left in
// the file, or the file held when it was read), a file of exactly those is
// found unchanged by one comparison.
bool rereadTrainingFile(const std::filesystem::path& file, const MapList& current, MapList& rows, bool& changed,
                        bool* notPlainText = nullptr, const std::string* known = nullptr);

// Rebuilds trainingMaps from the file (empty when it cannot be read), and
// gives its bytes to `read` when given. False when it was not read;
// `notPlainText` as for readTrainingFile.
bool loadTrainingMaps(const std::filesystem::path& file = kTrainingFileName, bool* notPlainText = nullptr,
                      std::string* read = nullptr);
// Rewrites the file whole from trainingMaps, or leaves the old one as it was.
void saveTrainingMaps(const std::filesystem::path& file = kTrainingFileName);
