// Dear ImGui's internals as the host program reads them, on the host's 1.7x
// release as on Debian's 1.86. Where the two differ, code is written against
// 1.86's names and this header gives them to the older release, with the
// older release's meaning (internal state such as the navigation rectangles
// is measured from other places there).
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#if IMGUI_VERSION_NUM < 17700
// Popup flags came in 1.77; before them a popup was looked up by its id alone,
// at the current level of the popup stack, as 1.86 does without flags.
enum { ImGuiPopupFlags_None = 0 };
namespace ImGui {
inline bool IsPopupOpen(ImGuiID id, int /*flags*/) { return IsPopupOpen(id); }
}  // namespace ImGui
#endif

#if IMGUI_VERSION_NUM < 18600
// The 1.7x line keeps a window's navigation rectangles relative to the
// window's corner; 1.86 to the start of its contents.
namespace ImGui {
inline ImRect WindowRectRelToAbs(ImGuiWindow* window, const ImRect& r)
{
    return ImRect(r.Min.x + window->Pos.x, r.Min.y + window->Pos.y, r.Max.x + window->Pos.x,
                  r.Max.y + window->Pos.y);
}
}  // namespace ImGui
#endif

namespace imgui_compat {

// Whether a glyph leaves pixels: 1.86 keeps a flag, the 1.7x line draws every
// glyph but the blanks and an empty box shows nothing.
template <typename Glyph>
auto glyphVisible(const Glyph& glyph, int) -> decltype(glyph.Visible, bool())
{
    return glyph.Visible;
}
template <typename Glyph>
bool glyphVisible(const Glyph& glyph, long)
{
    return glyph.Codepoint != ' ' && glyph.Codepoint != '\t' && glyph.X0 != glyph.X1 && glyph.Y0 != glyph.Y1;
}
inline bool glyphVisible(const ImFontGlyph& glyph) { return glyphVisible(glyph, 0); }

// The id of the list a combo `comboId` opens: the combo's own id in the 1.7x
// line, an id of its own under the combo in 1.86.
inline ImGuiID comboPopupId(ImGuiID comboId)
{
#if IMGUI_VERSION_NUM < 18000
    return comboId;
#else
    return ImHashStr("##ComboPopup", 0, comboId);
#endif
}

// Whether a list opened with the mouse gives the keyboard focus to its
// default-focus row (SetItemDefaultFocus). 1.86 does. The 1.7x line applies
// a window's default focus only while the keyboard or gamepad is navigating:
// opened by a click, the list still scrolls to that row, but no row holds the
// focus until a key moves into the list.
inline constexpr bool kMouseOpenedListFocusesDefaultRow = IMGUI_VERSION_NUM >= 18600;

}  // namespace imgui_compat
