// The settings page: the add form's module-level buffers (zero at module
// load) and the rule for what it takes, and how much of a label the page
// draws. What the page keeps between frames is the plugin object's
// (plugin/settings_page_state.h).
#pragma once

#include "plugin/settings_page_state.h"

#include <cstddef>
#include <string>
#include <string_view>

struct ImFont;

extern char newTrainingCode[32];
extern char newTrainingName[64];

// How many leading bytes of `label` are drawn: all of it when it fits,
// otherwise at most `limit` (kLabelShownBytes, plugin/settings_page_state.h,
// less what is drawn after the label), ending before a UTF-8 character the
// cut would split.
std::size_t shownLabelBytes(std::string_view label, std::size_t limit = kLabelShownBytes);

// `text` with a line feed at each place where Dear ImGui's wrapped text would
// break it at `width` pixels in `font` at `fontSize`: drawn as it stands, it
// shows what the wrapped text shows, without being wrapped again each frame.
std::string wrappedText(std::string_view text, const ImFont& font, float fontSize, float width);

// Why "Add Training Map" refuses this code and name (one short line for the
// page), or null when it takes them. A code goes unquoted into
// "load_training" and is stored before the first comma of its line, so it may
// hold no comma, space, ';', '"' or control byte; a name may hold anything.
const char* trainingAddRefusal(std::string_view code, std::string_view name);
