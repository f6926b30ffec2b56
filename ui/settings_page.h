// The settings page: the add form's module-level buffers (zero at module
// load) and the rule for what it takes, and how much of a label the page draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct ImFont;

extern char newTrainingCode[32];
extern char newTrainingName[64];

// A label is drawn, in a preview or a row, up to this many bytes and then
// "...": Dear ImGui counts a text's vertices in 32 bits, and a name of
// hundreds of megabytes would overflow them. What is stored is unchanged.
inline constexpr std::size_t kLabelShownBytes = 256;

// How many leading bytes of `label` are drawn: all of it when it fits,
// otherwise at most kLabelShownBytes, ending before a UTF-8 character the cut
// would split.
std::size_t shownLabelBytes(std::string_view label);

// `text` with a line feed at each place where Dear ImGui's wrapped text would
// break it at `width` pixels in `font` at `fontSize`: drawn as it stands, it
// shows what the wrapped text shows, without being wrapped again each frame.
std::string wrappedText(std::string_view text, const ImFont& font, float fontSize, float width);

// How many times the open list's rows have been run through its filter since
// the module loaded: once for each change of the filter's text or of the
// list, none for a frame that changes neither. For tests.
std::uint64_t openListFilterPasses();

// Why "Add Training Map" refuses this code and name (one short line for the
// page), or null when it takes them. A code goes unquoted into
// "load_training" and is stored before the first comma of its line, so it may
// hold no comma, space, ';', '"' or control byte; a name may hold anything.
const char* trainingAddRefusal(std::string_view code, std::string_view name);
