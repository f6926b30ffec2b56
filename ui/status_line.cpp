// The settings page's status line: "N workshop maps in <folder>", on the
// lines after it how many of them cannot be loaded (Windows: their paths
// lie outside the narrow code page) and what kept the last scan from the
// whole folder (or, for a folder too long to be one, "N workshop maps" and
// why). Why the settings could not be saved is said under the map types
// (ui/settings_page.cpp).
//
// Index:
//   - Wrapping
//   - The line
#include "ui/settings_page_internal.h"

#include "maps/text_bytes.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <string>

//-----------------------------------------------------------------------------
// Wrapping
//-----------------------------------------------------------------------------

// The line breaks are Dear ImGui's: ImFont::CalcWordWrapPositionA gives the
// end of each line as its wrapped text finds it; around that, this does what
// its drawing of wrapped text does at a break (at least one character on a
// line, and the blanks after a break skipped with one line feed), so that the
// text drawn unwrapped shows glyph for glyph what the wrapped text shows.
std::string wrappedText(std::string_view text, const ImFont& font, float fontSize, float width)
{
    const float scale = fontSize / font.FontSize;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::string out;
    out.reserve(text.size() + 16);
    const char* s = text.data();
    const char* const end = s + text.size();
    while (s < end) {
        const char* eol = font.CalcWordWrapPositionA(scale, s, end, width);
        if (eol <= s)  // not even one character fits: it goes on a line of its own
            eol = text.data() + utf8CharacterEnd(text, static_cast<std::size_t>(s - text.data()));
        if (eol == end) {
            out.append(s, end);
            break;
        }
        // The blanks before a break draw nothing, and would only widen the text.
        const char* shownEnd = eol;
        while (shownEnd > s && blank(shownEnd[-1]))
            --shownEnd;
        out.append(s, shownEnd);
        out += '\n';
        s = eol;
        while (s < end && blank(*s))
            ++s;
        if (s < end && *s == '\n')
            ++s;
    }
    return out;
}

namespace settings_page {

//-----------------------------------------------------------------------------
// The line
//-----------------------------------------------------------------------------

// Made again only after a scan (every scan moves mapListsChanged; a folder of
// megabytes is not compared each frame), and wrapped again only when that
// text, the width or the font changed: the line is the same from frame to
// frame, and Dear ImGui's own wrapping would wrap it twice each frame (to
// measure it and to draw it).
void drawStatusLine(Kestrune& plugin)
{
    StatusLine& line = plugin.settingsPage.statusLine;
    const std::size_t count = workshopMaps.size();
    bool wrap = false;
    if (!line.made || line.count != count || line.listChanges != mapListsChanged) {
        line.made = true;
        line.count = count;
        line.listChanges = mapListsChanged;
        const std::string& folder = plugin.workshopFolder;
        const WorkshopScanResult& scan = plugin.workshopScan;
        // The count first, where it is seen at a glance. The folder is the
        // player's own text, cut as a label is: a path of megabytes would
        // cost every frame, and Dear ImGui cannot draw one at all.
        line.text = std::to_string(count) + (count == 1 ? " workshop map" : " workshop maps");
        if (scan.tooLong) {
            // No folder was looked at, so none is named.
            line.text += "\nMods folder path is too long";
        } else {
            const std::size_t shown = shownLabelBytes(folder);
            line.text += " in ";
            line.text.append(folder, 0, shown);
            if (shown < folder.size())
                line.text += "...";
        }
        // Maps the game cannot be given (their rows say nothing of it): the
        // player sees why they do not load, and can rename them.
        if (const std::size_t n = scan.unloadable; n != 0)
            line.text += "\n" + std::to_string(n) +
                         (n == 1 ? " map cannot be loaded: its path has" : " maps cannot be loaded: their paths have") +
                         " characters outside the system's code page";
        // So that the player sees the folder is the wrong one.
        if (scan.stoppedAfter != 0)
            line.text += "\nMods folder scan stopped after " + std::to_string(scan.stoppedAfter) + " entries";
        if (!scan.unreadable.empty())
            line.text += "\nMods folder cannot be read: " + scan.unreadable;
        wrap = true;
    }
    // Wrapped: a folder is often wider than the window, and all that is shown
    // of it matters. At the window's edge, as Dear ImGui's wrapped text would be.
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const ImFont* font = ImGui::GetFont();
    const float fontSize = ImGui::GetFontSize();
    if (wrap || line.width != width || line.font != font || line.fontSize != fontSize) {
        line.width = width;
        line.font = font;
        line.fontSize = fontSize;
        line.shown = wrappedText(line.text, *font, fontSize, width);
    }
    ImGui::TextUnformatted(line.shown.data(), line.shown.data() + line.shown.size());
}

}  // namespace settings_page
