// The settings page's pickers: a combo over one list, its rows drawn only
// where they are in view, and the open list's filter.
//
// Index:
//   - Labels
//   - Filter
//   - Previews and rows
//   - Picker
#include "ui/settings_page_internal.h"

#include "ui/row_id.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>

//-----------------------------------------------------------------------------
// Labels
//-----------------------------------------------------------------------------

std::size_t shownLabelBytes(std::string_view label)
{
    if (label.size() <= kLabelShownBytes)
        return label.size();
    // Back over the continuation bytes of a character the cut would split;
    // a character has at most three, so a run of stray ones does not
    // shorten the text further.
    std::size_t cut = kLabelShownBytes;
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    if ((static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80)
        return kLabelShownBytes;
    return cut;
}

namespace settings_page {

namespace {

//-----------------------------------------------------------------------------
// Filter
//-----------------------------------------------------------------------------

void filterRows(OpenList& open, const MapList& list)
{
    OpenList::Source& from = open.filteredFrom;
    if (from.valid && from.list == &list && from.storage == list.data() && from.size == list.size() &&
        from.listChanges == mapListsChanged && std::strcmp(from.filter, open.filter.InputBuf) == 0)
        return;
    from.valid = false;
    ++open.filterPasses;
    // The filter sees what a row shows, so a label of any length costs a
    // bounded look.
    open.filteredRows.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string& label = list[i].label;
        if (open.filter.PassFilter(label.data(), label.data() + shownLabelBytes(label)))
            open.filteredRows.push_back(static_cast<std::int32_t>(i));
    }
    from.list = &list;
    from.storage = list.data();
    from.size = list.size();
    from.listChanges = mapListsChanged;
    std::memcpy(from.filter, open.filter.InputBuf, sizeof from.filter);
    from.valid = true;
}

//-----------------------------------------------------------------------------
// Previews and rows
//-----------------------------------------------------------------------------

// "..." after a label cut short.
const char* previewText(SettingsPage& page, const std::string& label)
{
    const std::size_t shown = shownLabelBytes(label);
    if (shown == label.size())
        return label.c_str();
    std::memcpy(page.previewBuffer, label.data(), shown);
    std::memcpy(page.previewBuffer + shown, "...", 4);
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

// One row of an open list. True when it was clicked.
bool drawRow(const MapChoice& row, std::int32_t position, bool current)
{
    // The row's position is its identifier (ui/row_id.h), and the label is
    // drawn as plain text over the row, so a click selects the row clicked
    // and every character of the label shows, up to the cut.
    const bool clicked = ImGui::Selectable(rowLabel(position).text, current);
    if (current)
        ImGui::SetItemDefaultFocus();
    ImGui::SameLine(0.0f, 0.0f);
    const std::string& label = row.label;
    const std::size_t shown = shownLabelBytes(label);
    ImGui::TextUnformatted(label.data(), label.data() + shown);
    if (shown < label.size()) {
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::TextUnformatted("...");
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
                const std::string* missing, void (Kestrune::*chooseRow)())
{
    SettingsPage& page = plugin.settingsPage;
    OpenList& open = page.openList;
    // A stored index may lie outside the list: the preview is then empty.
    const MapChoice* selected = missing ? nullptr : rowAt(list, index);
    const char* preview = missing ? missingText(page, *missing) : selected ? previewText(page, selected->label) : "";
    if (!ImGui::BeginCombo(text, preview))
        return false;
    const bool opening = ImGui::IsWindowAppearing();
    if (opening) {
        open.filter.Clear();
        open.filteredFrom.valid = false;
        open.widestRow = 0.0f;
    }
    open.filter.Draw("Filter");

    const bool filtering = open.filter.IsActive();
    if (filtering)
        filterRows(open, list);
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
            if (drawRow(list[static_cast<std::size_t>(position)], position, current)) {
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
        clicked = drawRow(*selected, index, true) || clicked;  // a click keeps it selected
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
    return clicked;
}

}  // namespace settings_page
