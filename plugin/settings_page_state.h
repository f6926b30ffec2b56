// What the settings page keeps between frames. The plugin object holds it
// (plugin/Kestrune.h), so a plugin made afresh starts with none of it; the
// page's files (ui/) draw with it.
//
// Caches, so that a frame that changes nothing redoes nothing, and what the
// last click said. Each cache is made again when what it was made from changed.
#pragma once

#include "maps/map_choice.h"

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A label is drawn, in a preview or a row, up to this many bytes and then
// "...": Dear ImGui counts a text's vertices in 32 bits, and a name of
// hundreds of megabytes would overflow them. What is stored is unchanged.
inline constexpr std::size_t kLabelShownBytes = 256;

// Which list, in which state, something was made from: a cache of it is made
// again when any of these changed.
struct ListStamp {
    const MapList* list = nullptr;
    const MapChoice* storage = nullptr;  // moved by most changes of the list
    std::size_t size = 0;
    std::uint64_t listChanges = 0;       // mapListsChanged, for the changes that do not move it

    static ListStamp of(const MapList& list) { return {&list, list.data(), list.size(), mapListsChanged}; }
    bool operator==(const ListStamp&) const = default;
};

// The open list. Only one list is open at a time, and each opening starts
// from an empty filter, so one is enough (ui/map_picker.cpp).
struct OpenList {
    ImGuiTextFilter filter;
    // Positions, in the full list, of the rows the filter lets through.
    std::vector<std::int32_t> filteredRows;
    // What filteredRows were made from. They are made again only when one of
    // these changes (or a list opens): filtering a long list every frame
    // would stall the game for as long as the filter is set.
    struct Source {
        bool valid = false;
        ListStamp list;
        char filter[sizeof(ImGuiTextFilter::InputBuf)] = {};
    } filteredFrom;
    std::string rowText;  // a row's label and what tells it apart, as the filter sees them
    // How many times the rows were run through the filter, for tests: once
    // for each change of the filter's text or of the list, none for a frame
    // that changes neither.
    std::uint64_t filterPasses = 0;
    // The widest row drawn since the list opened. The list sizes itself to
    // its content, and only the rows in view are content: without this it
    // would narrow and widen as it scrolls past long and short names.
    float widestRow = 0.0f;
};

// What tells apart the rows of a list that share a label, drawn greyed after
// such a row's label (ui/map_picker.cpp). Made when the list changed, never
// per frame: it sorts the whole list.
struct RowTails {
    bool valid = false;
    ListStamp list;
    std::vector<std::string> drawn;  // per row: empty, or "  (TAIL)" cut to fit the row
    std::uint64_t made = 0;          // how many times it was made, for tests
};

// "N workshop maps in <folder>", and on a second line what kept the scan
// from the whole folder (ui/status_line.cpp).
struct StatusLine {
    bool made = false;
    std::size_t count = 0;
    std::uint64_t listChanges = 0;  // mapListsChanged when it was made
    std::string text;
    std::string shown;  // `text` wrapped for these:
    float width = -1.0f;
    const ImFont* font = nullptr;
    float fontSize = 0.0f;
};

// Whether the host's Dear ImGui context fits this module's (ui/host_imgui_check.h),
// looked at once for each context the host hands over, before anything is
// drawn on it.
struct HostContextCheck {
    const ImGuiContext* context = nullptr;  // the context looked at last
    bool fits = false;
    bool told = false;  // the log has said that the page is off: said once
};

struct SettingsPage {
    HostContextCheck hostContext;
    OpenList openList;
    // A picker's preview: a label cut short with "..." after it, as one text
    // with its own terminator (the combo takes a C string), or a chosen map
    // that no row has. Kept, so that its storage is not made each frame.
    // A label drawn with its tail is cut so that both fit kLabelShownBytes.
    char previewBuffer[kLabelShownBytes + 4] = {};
    std::string missingPreview;
    // A preview with "##" in it, as the combo is given it to show whole
    // (ui/map_picker.cpp, wholePreview).
    std::string wholePreview;
    RowTails trainingTails;
    RowTails workshopTails;
    StatusLine statusLine;
    // Why the last add was refused, under its button, until the code changes
    // or an add succeeds.
    std::string addRefusal;
    // What the last click of "Remove Training Map", "Move Up", "Move Down" or
    // "Rename Training Map" could not do, under those buttons, until the next
    // click of a training list button or the next pick.
    std::string listRefusal;
    bool failing = false;  // the last frame threw: a run of such frames is logged once
};
