// The ui driver's private parts, shared by its three files and by nothing
// else:
//   ui_driver.cpp   the context, the frames, the `ui` console lines and what
//                   the page shows
//   ui_input.cpp    finding items and driving input: mouse, keys, and the
//                   pickers' lists
//   ui_screen.cpp   reading the screen, which draws no frame
// The driver reads the screen; the screen reader knows nothing of the driver.
#pragma once

#include "host_program/imgui_compat.h"
#include "host_program/ui_driver.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct UiDriver::State {
    PageSource page;
    Say say;
    ImGuiContext* context = nullptr;
    ImVec2 mouse{-FLT_MAX, -FLT_MAX};
    bool mouseDown = false;
};

namespace ui_internal {

// The settings window's id, whatever its title.
constexpr const char* kSettingsId = "###settings";

// The id the page's window gives an item with this label.
inline ImGuiID pageItemId(const ImGuiWindow* window, const std::string& label)
{
    return ImHashStr(label.c_str(), label.size(), window->ID);
}

//-----------------------------------------------------------------------------
// Driving input, and finding items (ui_input.cpp)
//-----------------------------------------------------------------------------

// Small steps of input, each drawing its frames through the driver.
struct Driver {
    UiDriver& ui;
    ImVec2& mouse;
    bool& mouseDown;

    void frame() { ui.frame(); }

    // Input (ui_input.cpp).
    void moveMouse(ImVec2 to);
    bool click(const ImRect& rect, ImGuiID id);
    bool clickIn(const ImRect& rect, const ImGuiWindow* window);
    void tap(ImGuiKey key);
    void chord(ImGuiKey key);
    void closePicker();
    bool clickPageItem(const std::string& label, ImGuiID* id, std::string* error);

    // Finding items.
    ImGuiWindow* settings();
    bool locate(ImGuiWindow* window, ImGuiID id, ImRect* rect);
    bool anyPickerOpen() const { return GImGui->OpenPopupStack.Size > 0; }
    bool findPageItem(const std::string& label, ImGuiID* id, ImRect* rect, std::string* error);
};

//-----------------------------------------------------------------------------
// Reading the screen (ui_screen.cpp)
//-----------------------------------------------------------------------------

struct ShownGlyph {
    ImWchar codepoint;
    float x, y;     // pen position: where the glyph's cell starts
    float advance;
    ImU32 colour;
};

// The glyphs drawn into `list` whose cell starts inside `area`.
std::vector<ShownGlyph> glyphsIn(const ImDrawList& list, const ImRect& area);
// Lines of text top to bottom. Blank cells between glyphs read as spaces;
// with `startX`, so do blank cells before a line's first glyph.
std::string textOf(std::vector<ShownGlyph> glyphs, std::optional<float> startX = std::nullopt);
// Whether a row of a list, its glyphs starting at `startX`, reads `text`:
// all it shows, or its label alone without the greyed text after it that
// tells it from rows of the same label.
bool rowReads(const std::vector<ShownGlyph>& glyphs, float startX, const std::string& text);
// `text` as the font shows it: characters it has no glyph for read as its
// fallback glyph, invisible ones as blanks; trailing blanks do not show.
std::string shownForm(const std::string& text);
// The text of every tooltip showing after the last frame.
std::vector<std::string> shownTooltips();
// The texts `window` shows, each a run of glyphs no more than about a space
// apart, top to bottom and left to right.
std::vector<std::string> shownRuns(const ImGuiWindow& window);
// The texts drawn inside `window` (its title bar is the host's), in the order
// they were drawn: each a run of glyphs on one line, no more than about a
// space apart (a label, a preview, a line of a wrapped text).
std::vector<std::string> drawnRuns(const ImGuiWindow& window);

// The open picker's list, or null.
ImGuiWindow* openListWindow();
// Where the rows' text starts in `list`.
float rowTextStart(const ImGuiWindow* list);

// Where the open list's rows stand after the last frame, as the page lays
// them out: the filter field, then one row per text line, only those in view
// drawn. Row k (counted among the rows shown) has its top at top + k * pitch.
struct ListRows {
    float top = 0.0f;
    float pitch = 0.0f;
    float height = 0.0f;  // of a row's text
    ImRect view;

    ImRect row(int shown) const
    {
        const float y = top + static_cast<float>(shown) * pitch;
        return ImRect(view.Min.x, y, view.Max.x, y + height);
    }
    bool inView(const ImRect& rect) const { return rect.Min.y >= view.Min.y && rect.Max.y <= view.Max.y; }
    // For an item's own rectangle, which reaches into the spacing around
    // its row: whether the row's text line is wholly in view.
    bool lineInView(const ImRect& item) const
    {
        const float middle = item.GetCenter().y;
        return inView(ImRect(item.Min.x, middle - height * 0.5f, item.Max.x, middle + height * 0.5f));
    }
    // The rows wholly in view, first and one past the last.
    std::pair<int, int> shownInView() const
    {
        int first = std::max(0, static_cast<int>(std::ceil((view.Min.y - top) / pitch)));
        int end = first;
        while (inView(row(end)))
            ++end;
        return {first, end};
    }
};

ListRows listRows(const ImGuiWindow* list);
// The id the page gives the row at `position` of the full list.
ImGuiID rowId(const ImGuiWindow* list, int position);

//-----------------------------------------------------------------------------
// Pickers (ui_input.cpp)
//-----------------------------------------------------------------------------

struct RowWanted {
    std::string text;        // as shown
    int position = -1;       // #N
};

// Opens the picker `label` unless its list is open already.
bool openPicker(Driver& d, const std::string& label, std::string* error);
enum class RowAction { click, hover };

// Finds the row wanted in the open list, among the rows it shows, and
// clicks it, or only leaves the pointer over it.
bool clickRow(Driver& d, const std::string& label, const RowWanted& wanted, std::string* error,
              RowAction action = RowAction::click);
// The item LABEL drawn in the open list (its filter), brought into view.
bool findListItem(Driver& d, const std::string& label, ImGuiID* id, ImRect* rect);

}  // namespace ui_internal
