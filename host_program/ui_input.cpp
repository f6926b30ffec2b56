// The ui driver: finding items and driving input.
//
// Index:
//   - Finding items
//   - Mouse, keys, characters
//   - Pickers
//
// Where an item is, and whether it was drawn at all: Dear ImGui records,
// every frame, the rectangle of the item holding the navigation focus and
// whether that item was submitted. Giving an item the focus (unshown, and
// without moving the mouse) and drawing a frame finds it by its id, which the
// host computes from the label as the page's own window does.
//
// Every `ui` line acts through Dear ImGui's own input: the mouse is moved
// over an item and pressed and released, keys go down and up, characters are
// queued as typed. An open list draws only the rows in view, so a row is
// looked for view by view, the list scrolled as a user would scroll it; a row
// wanted by its position is found by the id the page gives it.
#include "host_program/ui_driver_internal.h"

#include <cctype>
#include <map>
#include <tuple>

namespace ui_internal {

namespace {

ImGuiWindow* settingsWindow() { return ImGui::FindWindowByName(kSettingsId); }

// Of the texts shown, those that are the label of an item there: what a user
// could name in a `ui` line in this frame.
std::string shownLabelsNote(Driver& d, ImGuiWindow* window)
{
    std::string note;
    for (const std::string& text : shownRuns(*window)) {
        ImRect rect;
        if (!d.locate(window, pageItemId(window, text), &rect))
            continue;
        note += (note.empty() ? "; it shows: \"" : ", \"") + text + "\"";
    }
    return note.empty() ? "; it shows no item" : note;
}

constexpr int kMaxListPages = 1000000; // most views of a picker's list looked through

void setKey(ImGuiKey key, bool down)
{
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[io.KeyMap[key]] = down;
}

}  // namespace

//-----------------------------------------------------------------------------
// Finding items
//-----------------------------------------------------------------------------

ImGuiWindow* Driver::settings()
{
    if (ImGuiWindow* window = settingsWindow())
        return window;
    frame();
    return settingsWindow();
}

// Draws one frame with the focus on `id` in `window`; the item's
// rectangle when it was drawn in that frame.
bool Driver::locate(ImGuiWindow* window, ImGuiID id, ImRect* rect)
{
    const ImGuiContext& g = *GImGui;
    // A window that has just appeared or got the focus back gets its
    // default focus at the start of the next frame, over ours: once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ImGui::SetFocusID(id, window);
        frame();
        if (g.NavId == id && g.NavIdIsAlive) {
            *rect = ImGui::WindowRectRelToAbs(window, window->NavRectRel[ImGuiNavLayer_Main]);
            return true;
        }
        if (g.NavId == id)
            return false;  // ours held, and no such item was drawn
    }
    return false;
}

// Closes an open list, then finds the page item LABEL.
bool Driver::findPageItem(const std::string& label, ImGuiID* id, ImRect* rect, std::string* error)
{
    closePicker();
    ImGuiWindow* window = settings();
    *id = pageItemId(window, label);
    if (locate(window, *id, rect))
        return true;
    *error = "no \"" + label + "\" on the page" + shownLabelsNote(*this, window);
    return false;
}

//-----------------------------------------------------------------------------
// Mouse, keys, characters
//-----------------------------------------------------------------------------

// Hover follows a mouse that moved: after keyboard navigation Dear ImGui
// ignores a pointer that stays put, as it would a resting hand.
void Driver::moveMouse(ImVec2 to)
{
    if (mouse.x == to.x && mouse.y == to.y) {
        mouse = ImVec2(to.x + 1.0f, to.y + 1.0f);
        frame();
    }
    mouse = to;
    frame();
}

// Hover, press, release: a click, acted on at the release. False when
// something else lies under the pointer (a list, a tooltip).
bool Driver::click(const ImRect& rect, ImGuiID id)
{
    moveMouse(rect.GetCenter());
    if (GImGui->HoveredId != id)
        return false;
    mouseDown = true;
    frame();
    mouseDown = false;
    frame();
    return true;
}

// The same, for an item known only by where it is: whatever item of
// `window` lies under the pointer is clicked.
bool Driver::clickIn(const ImRect& rect, const ImGuiWindow* window)
{
    moveMouse(rect.GetCenter());
    const ImGuiContext& g = *GImGui;
    if (g.HoveredWindow != window || g.HoveredId == 0)
        return false;
    return click(rect, g.HoveredId);
}

// Down for one frame; up from the next frame on.
void Driver::tap(ImGuiKey key)
{
    setKey(key, true);
    frame();
    setKey(key, false);
}

void Driver::chord(ImGuiKey key)  // Ctrl + key
{
    ImGui::GetIO().KeyCtrl = true;
    tap(key);
    ImGui::GetIO().KeyCtrl = false;
}

// A click elsewhere would close an open list; Escape does it without
// touching anything under the pointer.
void Driver::closePicker()
{
    if (!anyPickerOpen())
        return;
    tap(ImGuiKey_Escape);
}

// Finds the page item LABEL and clicks it with the mouse.
bool Driver::clickPageItem(const std::string& label, ImGuiID* id, std::string* error)
{
    ImRect rect;
    if (!findPageItem(label, id, &rect, error))
        return false;
    if (click(rect, *id))
        return true;
    *error = "\"" + label + "\" cannot be reached with the mouse";
    return false;
}

//-----------------------------------------------------------------------------
// Pickers
//-----------------------------------------------------------------------------

bool openPicker(Driver& d, const std::string& label, std::string* error)
{
    ImGuiWindow* window = d.settings();
    const ImGuiID comboId = pageItemId(window, label);
    const ImGuiID popupId = imgui_compat::comboPopupId(comboId);
    if (ImGui::IsPopupOpen(popupId, ImGuiPopupFlags_None))
        return true;
    ImGuiID id = 0;
    if (!d.clickPageItem(label, &id, error))
        return false;
    if (!ImGui::IsPopupOpen(popupId, ImGuiPopupFlags_None)) {
        *error = "\"" + label + "\" is not a picker";
        return false;
    }
    return true;
}

namespace {

// Scrolls the open list so that its content at `y` (from the top of the
// scrolled area) is at the top of the view, and draws the frame.
void scrollListTo(Driver& d, ImGuiWindow* list, float y)
{
    ImGui::SetScrollY(list, std::max(0.0f, y));
    d.frame();
}

// Looks through the open list view by view from its top, as a user scrolls
// it; `found` is asked after each view is drawn.
template <class Found>
bool throughTheList(Driver& d, ImGuiWindow* list, Found found)
{
    scrollListTo(d, list, 0.0f);
    for (int page = 0; page < kMaxListPages && openListWindow() == list; ++page) {
        if (found())
            return true;
        if (list->Scroll.y >= list->ScrollMax.y)
            return false;
        // One row of the view stays in the next one: none is skipped.
        const ListRows rows = listRows(list);
        const float step = std::max(rows.pitch, std::floor(rows.view.GetHeight() / rows.pitch - 1.0f) * rows.pitch);
        scrollListTo(d, list, list->Scroll.y + step);
    }
    return false;
}

// The pointer onto a row of the open list, and a click there unless only
// hovering was asked for. False when the row is not under the pointer.
bool actOnRow(Driver& d, const ImRect& rect, const ImGuiWindow* list, ImGuiID id, RowAction action)
{
    if (action == RowAction::click)
        return id ? d.click(rect, id) : d.clickIn(rect, list);
    d.moveMouse(rect.GetCenter());
    const ImGuiContext& g = *GImGui;
    return g.HoveredWindow == list && (id ? g.HoveredId == id : g.HoveredId != 0);
}

// Clicks the row at `position` of the full list, when it is one the list
// shows. The rows drawn are those in view, so the list is scrolled first to
// where the row stands when the filter hides nothing, then, if it is not
// there, looked through from the top.
bool clickRowAt(Driver& d, ImGuiWindow* list, int position, RowAction action)
{
    const ImGuiID id = rowId(list, position);
    const auto clickIfDrawn = [&] {
        ImRect rect;
        if (!d.locate(list, id, &rect) || !listRows(list).lineInView(rect))
            return false;
        return actOnRow(d, rect, list, id, action);
    };
    const ListRows rows = listRows(list);
    const float contentTop = rows.top + list->Scroll.y;  // the first row's top, unscrolled
    scrollListTo(d, list, contentTop - rows.view.Min.y + static_cast<float>(position) * rows.pitch);
    if (clickIfDrawn())
        return true;
    return throughTheList(d, list, clickIfDrawn);
}

// Clicks the first row in the list whose text, or whose label alone, reads
// `text`.
bool clickRowShowing(Driver& d, ImGuiWindow* list, const std::string& text, RowAction action)
{
    return throughTheList(d, list, [&] {
        const ListRows rows = listRows(list);
        const auto [first, end] = rows.shownInView();
        for (int shown = first; shown < end; ++shown) {
            const ImRect rect = rows.row(shown);
            if (rowReads(glyphsIn(*list->DrawList, rect), rowTextStart(list), text))
                return actOnRow(d, rect, list, 0, action);
        }
        return false;
    });
}

// -- Rows near a row that is not there, for the error that says so --

constexpr std::size_t kNearRows = 10;  // most rows an error names

// Every row the open list shows (its filter applied), top to bottom.
std::vector<std::string> rowsShown(Driver& d, ImGuiWindow* list)
{
    std::map<int, std::string> rows;  // by position among the rows shown; views overlap
    throughTheList(d, list, [&] {
        const ListRows view = listRows(list);
        const auto [first, end] = view.shownInView();
        for (int shown = first; shown < end; ++shown)
            rows.emplace(shown, textOf(glyphsIn(*list->DrawList, view.row(shown)), rowTextStart(list)));
        return false;  // on to the end of the list
    });
    std::vector<std::string> out;
    out.reserve(rows.size());
    for (auto& [shown, text] : rows)
        out.push_back(std::move(text));
    return out;
}

std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The fewest single-character edits that turn `a` into `b`.
std::size_t editDistance(const std::string& a, const std::string& b)
{
    std::vector<std::size_t> previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t replace = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, replace});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// The rows whose text is closest to `wanted`, best first, at most `count`:
// a row that holds it (any case) before one that does not, then the fewest
// edits (any case), then the list's order. What a slip of the keyboard or a
// half-remembered name most likely meant.
std::vector<std::string> nearestRows(const std::vector<std::string>& rows, const std::string& wanted,
                                     std::size_t count)
{
    const std::string key = lowered(wanted);
    struct Near {
        bool holds;
        std::size_t edits;
        std::size_t position;
    };
    std::vector<Near> near;
    near.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string text = lowered(rows[i]);
        near.push_back({text.find(key) != std::string::npos, editDistance(key, text), i});
    }
    const auto better = [](const Near& a, const Near& b) {
        return std::tie(b.holds, a.edits, a.position) < std::tie(a.holds, b.edits, b.position);
    };
    const std::size_t n = std::min(count, near.size());
    std::partial_sort(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(n), near.end(), better);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(rows[near[i].position]);
    return out;
}

// What follows "no row ..." in the error: how many rows the list shows, and
// for a row wanted by its text, the rows closest to it.
std::string aboutTheRows(Driver& d, ImGuiWindow* list, const RowWanted& wanted)
{
    const std::vector<std::string> rows = rowsShown(d, list);
    std::string about = "; the list shows " + std::to_string(rows.size()) + (rows.size() == 1 ? " row" : " rows");
    if (wanted.position >= 0 || rows.empty())
        return about;
    about += ", the closest:";
    const char* separator = " ";
    for (const std::string& row : nearestRows(rows, wanted.text, kNearRows)) {
        about += separator + ("\"" + row + "\"");
        separator = ", ";
    }
    return about;
}

}  // namespace

bool clickRow(Driver& d, const std::string& label, const RowWanted& wanted, std::string* error, RowAction action)
{
    ImGuiWindow* list = openListWindow();
    if (!list) {
        *error = "the list of \"" + label + "\" is not open";
        return false;
    }
    d.frame();  // the list takes the focus on the frame after it opens
    const bool clicked =
        wanted.position >= 0 ? clickRowAt(d, list, wanted.position, action) : clickRowShowing(d, list, wanted.text, action);
    if (clicked)
        return true;
    *error = "no row " + (wanted.position >= 0 ? "#" + std::to_string(wanted.position) : "\"" + wanted.text + "\"") +
             " in \"" + label + "\"" + aboutTheRows(d, list, wanted);
    return false;
}

bool findListItem(Driver& d, const std::string& label, ImGuiID* id, ImRect* rect)
{
    ImGuiWindow* list = openListWindow();
    if (!list)
        return false;
    scrollListTo(d, list, 0.0f);
    *id = pageItemId(list, label);
    return d.locate(list, *id, rect);
}

}  // namespace ui_internal
