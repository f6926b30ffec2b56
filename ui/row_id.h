// The id of a row of the settings page's map lists, in one place for the page
// that draws the rows and for the host program that finds them on the screen.
#pragma once

#include <charconv>
#include <cstdint>

// A row is known by its position in the full list, not by its text: labels
// repeat (the same pack twice, two workshop maps of one name) and may hold
// "##". Its selectable is drawn under a hidden label made from the position,
// and Dear ImGui makes the row's id from that label as from any other; the
// row's text is drawn over it as plain text.
struct RowLabel {
    char text[24];  // "##row", then the position in decimal
};

inline RowLabel rowLabel(std::int32_t position)
{
    RowLabel label{"##row"};
    char* const digits = label.text + 5;
    *std::to_chars(digits, label.text + sizeof label.text - 1, position).ptr = '\0';
    return label;
}
