// What the page's files share, and nothing else includes:
//   settings_page.cpp      the page itself, top to bottom
//   map_picker.cpp         the pickers and the open list's filter
//   training_buttons.cpp   the training list's add form and its buttons
//   status_line.cpp        the line that says what the last scan met
#pragma once

#include "maps/map_choice.h"
#include "plugin/Kestrune.h"
#include "ui/settings_page.h"

#include <cstdint>
#include <string>

namespace settings_page {

// Under an item: its tooltip while the mouse is over it.
void tooltipWhenHovered(const char* text);

// What a picker's rows show besides their labels: after a label another row
// shares, what tells them apart; and over any row, a tooltip saying what it is.
enum class RowsApart {
    no,        // the built-in arenas: every label its own
    byCode,    // training packs: the pack's code
    byFolder,  // workshop maps: the path below the mods folder
};

// One combo over `list` selecting into `index`. `missing` is the identity of
// a chosen map that no row has: no row is the current one then, whatever the
// index. `chooseRow`, when given, runs on a click before the frame's save,
// so that the index and what the row is reach the file in the same write.
// True when a row was clicked.
bool drawPicker(Kestrune& plugin, const char* text, const MapList& list, std::int32_t& index,
                const std::string* missing = nullptr, RowsApart apart = RowsApart::no,
                void (Kestrune::*chooseRow)() = nullptr);

// "Add a Training Map" and its form; "Remove Training Map", "Move Up",
// "Move Down" and "Rename Training Map" only beside a training picker that
// shows.
void drawTrainingButtons(Kestrune& plugin, bool trainingPicker);

// What the last scan met, above "Rescan Workshop Maps".
void drawStatusLine(Kestrune& plugin);

}  // namespace settings_page
