// What the settings page keeps between frames. The plugin object holds it
// (plugin/Kestrune.h), so a plugin made afresh starts with none of it; the
// page's files (ui/) draw with it.
//
// Caches, so that a frame that changes nothing redoes nothing, and what the
// last click said. Each cache is made again when what it was made from changed.
#pragma once

#include "maps/map_choice.h"
#include "maps/row_tails.h"

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

// How much of the rows' text one frame's filtering looks at, at the most; a
// row counts kFilterRowCost bytes more than its text. A pass over more
// carries on in the next frames, so that no frame's filtering grows with the
// list (about a millisecond here).
inline constexpr std::size_t kFilterSliceBytes = 256 * 1024;
inline constexpr std::size_t kFilterRowCost = 32;

// The open list. Only one list is open at a time, and each opening starts
// from an empty filter, so one is enough (ui/map_picker.cpp).
struct OpenList {
    ImGuiTextFilter filter;
    // Positions, in the full list, of the rows the filter lets through: all
    // of them once its pass is done, those found so far while it runs.
    std::vector<std::int32_t> filteredRows;
    // The pass that makes filteredRows, made again only when the filter's
    // text or the list changes (or a list opens): filtering a long list
    // every frame would stall the game for as long as the filter is set. A
    // text that narrows the last one looks only at what that pass kept, and
    // at what it had yet to look at.
    struct Pass {
        bool valid = false;
        ListStamp list;
        char filter[sizeof(ImGuiTextFilter::InputBuf)] = {};
        // What is left to look at, in list order: these rows, from
        // `nextListed` on, then the list's own rows from `rest` to its end.
        std::vector<std::int32_t> listed;
        std::size_t nextListed = 0;
        std::size_t rest = 0;

        bool done(std::size_t rows) const { return nextListed == listed.size() && rest >= rows; }
    } pass;
    std::size_t sliceBytes = kFilterSliceBytes;  // a test's or benchmark's own slice
    std::string rowText;  // a row's label and what tells it apart, as the filter sees them
    // How many passes were started, for tests: one for each change of the
    // filter's text or of the list, none for a frame that changes neither,
    // or that only carries a pass on.
    std::uint64_t filterPasses = 0;
    // The widest row drawn since the list opened. The list sizes itself to
    // its content, and only the rows in view are content: without this it
    // would narrow and widen as it scrolls past long and short names.
    float widestRow = 0.0f;
};

// What tells apart the rows of a list that share a label, drawn greyed after
// such a row's label (ui/map_picker.cpp). Made when the list changed, never
// per frame: made whole, it sorts the whole list, and after a move, rename,
// add or remove of a training list it follows the edit instead
// (maps/row_tails.h).
struct RowTails {
    bool valid = false;
    ListStamp list;
    // Per row: empty, or "  (TAIL)" cut to fit the row; a training list's
    // kept so that it can follow an edit, a workshop list's (which changes
    // only whole, by a scan) as plain strings.
    bool byCode = false;
    PackTails packs;
    std::vector<std::string> folders;
    std::uint64_t made = 0;      // how many times it was made whole, for tests
    std::uint64_t followed = 0;  // how many edits it followed instead

    std::size_t size() const { return byCode ? packs.size() : folders.size(); }
    std::string_view drawn(std::size_t row) const { return byCode ? packs.drawn(row) : std::string_view(folders[row]); }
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
