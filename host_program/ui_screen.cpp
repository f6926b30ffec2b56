// The ui driver: reading the screen.
//
// Index:
//   - Reading the screen
//   - The open list
//
// Nothing here reaches into the plugin, and nothing here draws a frame: what
// the host learns about what the page says it learns from Dear ImGui's state
// after a frame, the glyphs in a window's draw list, read back through the
// font's atlas coordinates. This is what the user sees, so a row is found by
// the text it shows and a tooltip is printed as it reads. The driver
// (ui_driver.cpp, ui_input.cpp) draws the frames and reads through here.
#include "host_program/ui_driver_internal.h"
#include "ui/row_id.h"

#include <map>

namespace ui_internal {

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
            out.push_back({static_cast<ImWchar>(glyph->Codepoint), x, y, glyph->AdvanceX * scale, v[i].col});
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

bool rowReads(const std::vector<ShownGlyph>& glyphs, float startX, const std::string& text)
{
    if (textOf(glyphs, startX) == text)
        return true;
    // The row's own label: its glyphs less those drawn greyed after it.
    const ImU32 greyed = ImGui::GetColorU32(ImGuiCol_TextDisabled);
    std::vector<ShownGlyph> own;
    for (const ShownGlyph& g : glyphs)
        if (g.colour != greyed)
            own.push_back(g);
    return own.size() < glyphs.size() && textOf(std::move(own), startX) == text;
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
// glyph is on another line or more than two spaces on (a row's label and the
// greyed text that tells it apart, two spaces after it, read as one; two
// buttons on one line, a frame's padding and the item spacing apart, which
// is a little more than two spaces, read as two),
// and, with `breakBackwards`, where it steps back (drawing order starts a new
// text).
std::vector<std::string> runsOf(const std::vector<ShownGlyph>& glyphs, bool breakBackwards)
{
    const float space = spaceAdvance();
    std::vector<std::string> runs;
    float lineY = 0.0f, pen = 0.0f;
    for (const ShownGlyph& g : glyphs) {
        const bool sameRun = !runs.empty() && std::fabs(g.y - lineY) < 1.0f &&
                             (!breakBackwards || g.x >= pen - 0.5f) && g.x - pen <= space * 2.2f;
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

}  // namespace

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

std::vector<std::string> drawnRuns(const ImGuiWindow& window)
{
    return runsOf(glyphsIn(*window.DrawList, window.InnerClipRect), true);
}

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
