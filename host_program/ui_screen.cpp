// The ui driver: finding items and reading the screen.
//
// Index:
//   - Finding items
//   - Reading the screen
//   - The open list
//   - What the page shows
//
// Nothing here reaches into the plugin; what the host learns about the page
// it learns from Dear ImGui's state after a frame:
//   - where an item is, and whether it was drawn at all: Dear ImGui records,
//     every frame, the rectangle of the item holding the navigation focus and
//     whether that item was submitted. Giving an item the focus (unshown, and
//     without moving the mouse) and drawing a frame finds it by its id, which
//     the host computes from the label as the page's own window does;
//   - what it says: the glyphs in a window's draw list, read back through the
//     font's atlas coordinates. This is what the user sees, so a row is found
//     by the text it shows and a tooltip is printed as it reads.
#include "host_program/ui_driver_internal.h"
#include "ui/row_id.h"

#include <map>

namespace ui_internal {

namespace {

ImGuiWindow* settingsWindow() { return ImGui::FindWindowByName(kSettingsId); }

// "; it shows: ..." with the labels of the items `window` shows, for an error.
std::string shownLabelsNote(Driver& d, ImGuiWindow* window);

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
// Reading the screen
//-----------------------------------------------------------------------------

namespace {

const ImFont* shownFont() { return ImGui::GetIO().Fonts->Fonts[0]; }

float fontScale() { return GImGui->FontSize > 0.0f ? GImGui->FontSize / shownFont()->FontSize : 1.0f; }

void appendUtf8(std::string& out, ImWchar c)
{
    char bytes[8];
    const int n = ImTextStrToUtf8(bytes, sizeof bytes, &c, &c + 1);
    out.append(bytes, static_cast<std::size_t>(n));
}

float spaceAdvance()
{
    const ImFontGlyph* space = shownFont()->FindGlyph(' ');
    return (space ? space->AdvanceX : 1.0f) * fontScale();
}

}  // namespace

// Text is drawn as one quad per visible glyph, its corners carrying the
// glyph's atlas coordinates in a fixed order; no other shape uses those
// coordinates.
std::vector<ShownGlyph> glyphsIn(const ImDrawList& list, const ImRect& area)
{
    const ImFont* font = shownFont();
    const float scale = fontScale();
    std::map<std::pair<float, float>, const ImFontGlyph*> byCorner;
    for (const ImFontGlyph& glyph : font->Glyphs)
        if (imgui_compat::glyphVisible(glyph))
            byCorner.emplace(std::make_pair(glyph.U0, glyph.V0), &glyph);

    std::vector<ShownGlyph> out;
    const ImDrawVert* v = list.VtxBuffer.Data;
    const int count = list.VtxBuffer.Size;
    for (int i = 0; i + 3 < count;) {
        const auto it = byCorner.find(std::make_pair(v[i].uv.x, v[i].uv.y));
        const ImFontGlyph* glyph = it == byCorner.end() ? nullptr : it->second;
        const bool quad = glyph && v[i + 1].uv.x == glyph->U1 && v[i + 1].uv.y == glyph->V0 &&
                          v[i + 2].uv.x == glyph->U1 && v[i + 2].uv.y == glyph->V1 &&
                          v[i + 3].uv.x == glyph->U0 && v[i + 3].uv.y == glyph->V1;
        if (!quad) {
            ++i;
            continue;
        }
        const float x = v[i].pos.x - glyph->X0 * scale;
        const float y = v[i].pos.y - glyph->Y0 * scale;
        if (x >= area.Min.x - 0.5f && x < area.Max.x && y >= area.Min.y - 0.5f && y < area.Max.y)
            out.push_back({static_cast<ImWchar>(glyph->Codepoint), x, y, glyph->AdvanceX * scale});
        i += 4;
    }
    return out;
}

std::string textOf(std::vector<ShownGlyph> glyphs, std::optional<float> startX)
{
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const ShownGlyph& a, const ShownGlyph& b) {
        if (std::fabs(a.y - b.y) >= 1.0f)
            return a.y < b.y;
        return a.x < b.x;
    });
    const float space = spaceAdvance();
    std::string out;
    float lineY = 0.0f, pen = 0.0f;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const ShownGlyph& g = glyphs[i];
        if (i == 0 || std::fabs(g.y - lineY) >= 1.0f) {
            if (i != 0)
                out += '\n';
            lineY = g.y;
            pen = startX ? *startX : g.x;
        }
        const long blanks = std::lround((g.x - pen) / space);
        if (blanks > 0)
            out.append(static_cast<std::size_t>(blanks), ' ');
        appendUtf8(out, g.codepoint);
        pen = g.x + g.advance;
    }
    return out;
}

std::string shownForm(const std::string& text)
{
    const ImFont* font = shownFont();
    const float space = spaceAdvance() / fontScale();
    std::string out;
    const char* s = text.data();
    const char* end = s + text.size();
    while (s < end) {
        unsigned int c = 0;
        const int n = ImTextCharFromUtf8(&c, s, end);
        s += n > 0 ? n : 1;
        if (c == '\r')
            continue;
        const ImFontGlyph* glyph = font->FindGlyph(static_cast<ImWchar>(c));
        if (!glyph)
            continue;
        if (imgui_compat::glyphVisible(*glyph))
            appendUtf8(out, static_cast<ImWchar>(glyph->Codepoint));
        else
            out.append(static_cast<std::size_t>(std::max(0L, std::lround(glyph->AdvanceX / space))), ' ');
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

namespace {

// Glyphs, in the order given, as runs of text: a run ends where the next
// glyph is on another line or more than about a space on, and, with
// `breakBackwards`, where it steps back (drawing order starts a new text).
std::vector<std::string> runsOf(const std::vector<ShownGlyph>& glyphs, bool breakBackwards)
{
    const float space = spaceAdvance();
    std::vector<std::string> runs;
    float lineY = 0.0f, pen = 0.0f;
    for (const ShownGlyph& g : glyphs) {
        const bool sameRun = !runs.empty() && std::fabs(g.y - lineY) < 1.0f &&
                             (!breakBackwards || g.x >= pen - 0.5f) && g.x - pen <= space * 1.5f;
        if (!sameRun) {
            runs.emplace_back();
            lineY = g.y;
        } else if (const long blanks = std::lround((g.x - pen) / space); blanks > 0) {
            runs.back().append(static_cast<std::size_t>(blanks), ' ');
        }
        appendUtf8(runs.back(), g.codepoint);
        pen = g.x + g.advance;
    }
    return runs;
}

// The texts `window` shows, each a run of glyphs no more than about a space
// apart, top to bottom and left to right.
std::vector<std::string> shownRuns(const ImGuiWindow& window)
{
    std::vector<ShownGlyph> glyphs = glyphsIn(*window.DrawList, window.Rect());
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const ShownGlyph& a, const ShownGlyph& b) {
        if (std::fabs(a.y - b.y) >= 1.0f)
            return a.y < b.y;
        return a.x < b.x;
    });
    return runsOf(glyphs, false);
}

}  // namespace

std::vector<std::string> drawnRuns(const ImGuiWindow& window)
{
    return runsOf(glyphsIn(*window.DrawList, window.InnerClipRect), true);
}

namespace {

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

}  // namespace

std::vector<std::string> shownTooltips()
{
    std::vector<std::string> out;
    for (ImGuiWindow* window : GImGui->Windows)
        if ((window->Flags & ImGuiWindowFlags_Tooltip) && window->Active && !window->Hidden)
            out.push_back(textOf(glyphsIn(*window->DrawList, window->Rect())));
    return out;
}

//-----------------------------------------------------------------------------
// The open list
//-----------------------------------------------------------------------------

ImGuiWindow* openListWindow()
{
    const ImGuiContext& g = *GImGui;
    return g.OpenPopupStack.Size > 0 ? g.OpenPopupStack.back().Window : nullptr;
}

// Rows start at the list's left edge of content.
float rowTextStart(const ImGuiWindow* list) { return std::floor(list->DC.CursorStartPos.x); }

ListRows listRows(const ImGuiWindow* list)
{
    const ImGuiContext& g = *GImGui;
    ListRows rows;
    rows.height = g.FontSize;
    rows.pitch = g.FontSize + g.Style.ItemSpacing.y;
    rows.top = list->DC.CursorStartPos.y + g.FontSize + g.Style.FramePadding.y * 2.0f + g.Style.ItemSpacing.y;
    rows.view = list->InnerClipRect;
    return rows;
}

// The page draws the row under the label rowLabel gives, and the list makes
// its id from that label as from any other.
ImGuiID rowId(const ImGuiWindow* list, int position) { return pageItemId(list, rowLabel(position).text); }

}  // namespace ui_internal

//-----------------------------------------------------------------------------
// What the page shows
//-----------------------------------------------------------------------------

using namespace ui_internal;

std::optional<std::string> UiDriver::shownIn(const std::string& label)
{
    ImGui::SetCurrentContext(state_->context);
    Driver d{*this, state_->mouse, state_->mouseDown};
    ImGuiWindow* window = d.settings();
    ImRect rect;
    if (!d.locate(window, pageItemId(window, label), &rect))
        return std::nullopt;
    return textOf(glyphsIn(*window->DrawList, rect), std::floor(rect.Min.x + GImGui->Style.FramePadding.x));
}

std::optional<std::string> UiDriver::shownRows()
{
    ImGui::SetCurrentContext(state_->context);
    const ImGuiWindow* list = openListWindow();
    if (!list)
        return std::nullopt;
    // The rows only, not the filter field above them.
    ImRect area = list->InnerClipRect;
    area.Min.y = std::max(area.Min.y, listRows(list).top);
    return textOf(glyphsIn(*list->DrawList, area), rowTextStart(list));
}

std::optional<std::string> UiDriver::focusedRow()
{
    ImGui::SetCurrentContext(state_->context);
    const ImGuiContext& g = *GImGui;
    ImGuiWindow* list = openListWindow();
    if (!list || g.NavWindow != list || g.NavId == 0 || !g.NavIdIsAlive)
        return std::nullopt;
    const ImRect rect = ImGui::WindowRectRelToAbs(list, list->NavRectRel[ImGuiNavLayer_Main]);
    if (!listRows(list).lineInView(rect))
        return std::nullopt;
    return textOf(glyphsIn(*list->DrawList, rect), rowTextStart(list));
}

std::string UiDriver::shownPage()
{
    ImGui::SetCurrentContext(state_->context);
    Driver d{*this, state_->mouse, state_->mouseDown};
    d.frame();
    const ImGuiWindow* window = d.settings();
    return textOf(glyphsIn(*window->DrawList, window->Rect()));
}
