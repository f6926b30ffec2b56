// The settings page's pickers: a combo over one list, its rows drawn only
// where they are in view, what tells apart rows of one label, and the open
// list's filter.
//
// Index:
//   - Labels
//   - Rows told apart
//   - Filter
//   - Previews and rows
//   - Picker
#include "ui/settings_page_internal.h"

#include "maps/mods_folder.h"
#include "maps/row_tails.h"
#include "plugin/boundary.h"
#include "ui/row_id.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <string_view>

//-----------------------------------------------------------------------------
// Labels
//-----------------------------------------------------------------------------

namespace {

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::size_t shownLabelBytes(std::string_view label, std::size_t limit)
{
    if (label.size() <= limit)
        return label.size();
    // Back over the continuation bytes of a character the cut would split;
    // a character has at most three, so a run of stray ones does not
    // shorten the text further.
    std::size_t cut = limit;
    for (int back = 0; back < 3 && cut > 0 && continuationByte(label[cut]); ++back)
        --cut;
    if (continuationByte(label[cut]))
        return limit;
    return cut;
}

namespace settings_page {

namespace {

//-----------------------------------------------------------------------------
// Rows told apart
//-----------------------------------------------------------------------------

// What tells a row apart is drawn after its label, cut from the left to this
// many bytes: its end is what differs (a folder's last names, a code's
// digits), and the label keeps the rest of the row's kLabelShownBytes.
constexpr std::size_t kTailShownBytes = 64;

// "  (TAIL)", or "  (...AIL)" cut from the left at a character.
std::string drawnTail(const std::string& tail)
{
    std::size_t from = 0;
    const char* more = "";
    if (tail.size() > kTailShownBytes) {
        from = tail.size() - kTailShownBytes;
        for (int ahead = 0; ahead < 3 && from < tail.size() && continuationByte(tail[from]); ++ahead)
            ++from;
        more = "...";
    }
    return std::string("  (") + more + tail.substr(from) + ")";
}

// A workshop map's path below the folder its scan walked, as its tooltip and
// its tail show it; the whole path when it is not below it.
std::string pathBelowModsFolder(const Kestrune& plugin, const MapChoice& row)
{
    std::string below = workshopIdentity(row.loadArg, plugin.workshopRoot);
    return below.empty() ? row.loadArg : below;
}

// The drawn tails of `list`'s rows, made again only after the list changed.
const std::vector<std::string>& tailsOf(Kestrune& plugin, const MapList& list, RowsApart apart)
{
    RowTails& tails = apart == RowsApart::byCode ? plugin.settingsPage.trainingTails : plugin.settingsPage.workshopTails;
    const ListStamp stamp = ListStamp::of(list);
    if (tails.valid && tails.list == stamp)
        return tails.drawn;
    tails.valid = false;
    ++tails.made;
    tails.drawn = apart == RowsApart::byCode
                      ? packTails(list)
                      : folderTails(list, [&plugin](const MapChoice& row) { return pathBelowModsFolder(plugin, row); });
    for (std::string& tail : tails.drawn)
        if (!tail.empty())
            tail = drawnTail(tail);
    tails.list = stamp;
    tails.valid = true;
    return tails.drawn;
}

// What the row's tooltip says it is: its code, or its path below the mods
// folder, cut as a label is.
void rowTooltip(const Kestrune& plugin, const MapChoice& row, RowsApart apart)
{
    // A workshop map with no path the game can be given (maps/workshop_scan.h).
    if (apart != RowsApart::byCode && row.loadArg.empty()) {
        ImGui::SetTooltip("cannot be loaded: its path has characters outside the system's code page");
        return;
    }
    const std::string what = apart == RowsApart::byCode ? row.loadArg : pathBelowModsFolder(plugin, row);
    const std::size_t shown = shownLabelBytes(what);
    ImGui::SetTooltip("%.*s%s", static_cast<int>(shown), what.data(), shown < what.size() ? "..." : "");
}

//-----------------------------------------------------------------------------
// Filter
//-----------------------------------------------------------------------------

void filterRows(OpenList& open, const MapList& list, const std::vector<std::string>* tails)
{
    OpenList::Source& from = open.filteredFrom;
    const ListStamp stamp = ListStamp::of(list);
    if (from.valid && from.list == stamp && std::strcmp(from.filter, open.filter.InputBuf) == 0)
        return;
    from.valid = false;
    ++open.filterPasses;
    // The filter sees what a row shows, so a label of any length costs a
    // bounded look; a row told apart shows its tail too.
    open.filteredRows.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string& label = list[i].label;
        const std::string* tail = tails ? &(*tails)[i] : nullptr;
        bool pass = false;
        if (tail && !tail->empty()) {
            open.rowText.assign(label, 0, shownLabelBytes(label, kLabelShownBytes - tail->size()));
            open.rowText += *tail;
            pass = open.filter.PassFilter(open.rowText.data(), open.rowText.data() + open.rowText.size());
        } else {
            pass = open.filter.PassFilter(label.data(), label.data() + shownLabelBytes(label));
        }
        if (pass)
            open.filteredRows.push_back(static_cast<std::int32_t>(i));
    }
    from.list = stamp;
    std::memcpy(from.filter, open.filter.InputBuf, sizeof from.filter);
    from.valid = true;
}

//-----------------------------------------------------------------------------
// Previews and rows
//-----------------------------------------------------------------------------

// "..." after a label cut short, then what tells the row apart, if anything.
const char* previewText(SettingsPage& page, const std::string& label, std::string_view tail)
{
    const std::size_t shown = shownLabelBytes(label, kLabelShownBytes - tail.size());
    if (shown == label.size() && tail.empty())
        return label.c_str();
    char* out = page.previewBuffer;
    std::memcpy(out, label.data(), shown);
    out += shown;
    if (shown < label.size()) {
        std::memcpy(out, "...", 3);
        out += 3;
    }
    std::memcpy(out, tail.data(), tail.size());
    out[tail.size()] = '\0';
    return page.previewBuffer;
}

// The preview of a chosen map that no row has: what it is, and that it is
// missing.
const char* missingText(SettingsPage& page, const std::string& identity)
{
    std::string& text = page.missingPreview;
    const std::size_t shown = shownLabelBytes(identity);
    text.assign(identity, 0, shown);
    if (shown < identity.size())
        text += "...";
    text += " (missing)";
    return text.c_str();
}

// The preview as Dear ImGui's combo shows it whole. It draws a preview only
// up to a "##", taking what follows for part of an id; a '\r', which its text
// drawing and measuring pass over without a trace in every release, stands
// between the two '#', so that the text shows as it is ("Drills ## Week 2").
// Most texts have none and are given as they are; one that has is copied
// into storage kept from frame to frame.
const char* wholePreview(SettingsPage& page, const char* text)
{
    if (!std::strstr(text, "##"))
        return text;
    std::string& out = page.wholePreview;
    out.clear();
    for (const char* c = text; *c != '\0'; ++c) {
        out += *c;
        if (c[0] == '#' && c[1] == '#')
            out += '\r';
    }
    return out.c_str();
}

// One row of an open list, with what tells it apart (`tail`, greyed) and its
// tooltip as `apart` says. True when it was clicked.
bool drawRow(const Kestrune& plugin, const MapChoice& row, std::int32_t position, bool current, RowsApart apart,
             std::string_view tail)
{
    // The row's position is its identifier (ui/row_id.h), and the label is
    // drawn as plain text over the row, so a click selects the row clicked
    // and every character of the label shows, up to the cut.
    const bool clicked = ImGui::Selectable(rowLabel(position).text, current);
    if (apart != RowsApart::no && ImGui::IsItemHovered())
        rowTooltip(plugin, row, apart);
    if (current)
        ImGui::SetItemDefaultFocus();
    ImGui::SameLine(0.0f, 0.0f);
    const std::string& label = row.label;
    const std::size_t shown = shownLabelBytes(label, kLabelShownBytes - tail.size());
    ImGui::TextUnformatted(label.data(), label.data() + shown);
    if (shown < label.size()) {
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::TextUnformatted("...");
    }
    if (!tail.empty()) {
        // The style's own colour for text that says less, which every
        // release of Dear ImGui has.
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        ImGui::TextUnformatted(tail.data(), tail.data() + tail.size());
        ImGui::PopStyleColor();
    }
    return clicked;
}

}  // namespace

//-----------------------------------------------------------------------------
// Picker
//-----------------------------------------------------------------------------

// While its list is open the settings are saved every frame, the frame of a
// click included, so a new choice is on disk at once (the save itself skips
// bytes already there, and looks at the file only a few times a second while
// nothing changes).
bool drawPicker(Kestrune& plugin, const char* text, const MapList& list, std::int32_t& index,
                const std::string* missing, RowsApart apart, void (Kestrune::*chooseRow)())
{
    SettingsPage& page = plugin.settingsPage;
    OpenList& open = page.openList;
    const std::vector<std::string>* tails = apart == RowsApart::no ? nullptr : &tailsOf(plugin, list, apart);
    const auto tailOf = [tails](std::int32_t position) {
        return tails ? std::string_view((*tails)[static_cast<std::size_t>(position)]) : std::string_view();
    };
    // A stored index may lie outside the list: the preview is then empty.
    const MapChoice* selected = missing ? nullptr : rowAt(list, index);
    const char* preview = missing    ? missingText(page, *missing)
                          : selected ? previewText(page, selected->label, tailOf(index))
                                     : "";
    if (!ImGui::BeginCombo(text, wholePreview(page, preview)))
        return false;
    const bool opening = ImGui::IsWindowAppearing();
    if (opening) {
        open.filter.Clear();
        open.filteredFrom.valid = false;
        open.widestRow = 0.0f;
    }
    open.filter.Draw("Filter");
    plantedFault("picker");  // a test's fault inside the open list (plugin/boundary.h)

    const bool filtering = open.filter.IsActive();
    if (filtering)
        filterRows(open, list, tails);
    const int count = static_cast<int>(filtering ? open.filteredRows.size() : list.size());

    // Only the rows in view are drawn: a list of any length costs a frame
    // the same.
    const float rowsTop = ImGui::GetCursorPosY();
    bool currentDrawn = false;
    bool clicked = false;
    ImGuiListClipper clipper;
    clipper.Begin(count);
    while (clipper.Step()) {
        for (int shown = clipper.DisplayStart; shown < clipper.DisplayEnd; ++shown) {
            const std::int32_t position = filtering ? open.filteredRows[static_cast<std::size_t>(shown)] : shown;
            const bool current = selected && index == position;
            currentDrawn = currentDrawn || current;
            if (drawRow(plugin, list[static_cast<std::size_t>(position)], position, current, apart, tailOf(position))) {
                index = position;
                clicked = true;
            }
            open.widestRow = std::max(open.widestRow, ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x);
        }
    }
    // The current row takes the default focus, and the list scrolls to it,
    // only in the frame the list appears, and only if it is drawn then: out
    // of view, it is drawn once where it belongs. The filter is empty then,
    // so it stands at its own position.
    if (opening && selected && !currentDrawn) {
        const ImVec2 end = ImGui::GetCursorPos();
        ImGui::SetCursorPosY(rowsTop + static_cast<float>(index) * ImGui::GetTextLineHeightWithSpacing());
        clicked = drawRow(plugin, *selected, index, true, apart, tailOf(index)) || clicked;  // a click keeps it selected
        ImGui::SetCursorPos(end);
    }
    // Moving the cursor out to the widest row's end makes it part of the
    // content's extent, without an item.
    const ImVec2 end = ImGui::GetCursorPos();
    ImGui::SetCursorPosX(open.widestRow);
    ImGui::SetCursorPos(end);
    ImGui::EndCombo();
    if (clicked && chooseRow)
        (plugin.*chooseRow)();
    plugin.saveSettingsEachFrame();
    // A line about the last click of the list's buttons goes with the next pick.
    if (clicked)
        page.listRefusal.clear();
    return clicked;
}

}  // namespace settings_page
