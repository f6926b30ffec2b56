// What happens when a match ends: a plain decision from the plugin's state and
// the three lists to the steps to take, and the handler that takes them.
#pragma once

#include "maps/map_choice.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Kestrune;

struct MatchEndStep {
    // NextMaps: the chosen maps move on to their next rows (no text).
    enum Kind { Log, Command, NextMaps };
    Kind kind;
    std::string text;  // the log line, or the console command verbatim

    bool operator==(const MatchEndStep&) const = default;
};

// True when `arg` can be sent as the one argument of a load command without
// changing what the command does: not empty, no ';', no double quote, no
// control byte, and, unless it goes between double quotes, no space.
bool isSafeMapArgument(std::string_view arg, bool quoted);

// The row a selection moves on to after a match: the next one, the first
// after the last. From an index outside the list (a chosen map gone, a
// stored index past the end) the row after it when there is one, else the
// first, so that a routine never sticks. An empty list has no row to move
// to: the index stays.
std::int32_t nextIndex(std::int32_t index, std::size_t rows);

// The steps a match end takes, in order. Pure: reads the plugin's fields and
// the given lists, changes nothing.
std::vector<MatchEndStep> decideMatchEnd(const Kestrune& plugin, const MapList& training,
                                         const MapList& workshop, const MapList& freeplay);
