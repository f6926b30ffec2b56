// The settings page's pickers: a combo over one list, its rows drawn only
// where they are in view, what tells apart rows of one label, and the open
// list's filter.
//
// Index:
//   - Labels
//   - Rows told apart
//   - Filter: a pass sliced over frames
//   - Previews and rows
//   - Picker
#include "ui/settings_page_internal.h"

#include "maps/mods_folder.h"
#include "maps/row_tails.h"
#include "maps/text_bytes.h"
#include "plugin/boundary.h"
#include "ui/row_id.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

//-----------------------------------------------------------------------------
// Labels
//-----------------------------------------------------------------------------

std::size_t shownLabelBytes(std::string_view label, std::size_t limit) { return utf8PrefixBytes(label, limit); }

namespace settings_page {

namespace {

//-----------------------------------------------------------------------------
// Rows told apart
//-----------------------------------------------------------------------------

// "  (TAIL)", or "  (...AIL)": cut from the left at a character to
// kTailShownBytes (maps/row_tails.h), and always when the tail was cut
// before: what differs is its end, and the label keeps the rest of the
// row's kLabelShownBytes.
std::string drawnTail(const std::string& tail, bool cut)
{
    std::size_t from = 0;
    if (tail.size() > kTailShownBytes) {
        from = utf8SuffixStart(tail, tail.size() - kTailShownBytes);
        cut = true;
    }
    return std::string("  (") + (cut ? "..." : "") + tail.substr(from) + ")";
}

std::string drawnPackTail(const RowTail& tail)
{
    return tail.text.empty() ? std::string() : drawnTail(std::string(tail.text), tail.cut);
}

std::string drawnFolderTail(const RowTail& tail)
{
    return tail.text.empty() ? std::string() : drawnTail(shownPathPiece(tail.text), tail.cut);
}

// A workshop map's path below the folder its scan walked, as its tooltip
// shows it; the whole path when it is not below it.
std::string pathBelowModsFolder(const Kestrune& plugin, const MapChoice& row)
{
    std::string below = workshopIdentity(row.loadArg, plugin.workshopRoot);
    return below.empty() ? row.loadArg : below;
}

// Follows the changes of `list` since `tails` were made: true when there was
// at most one, and an edit they can follow (maps/row_tails.h). Changes of
// other lists pass them by.
bool followChanges(RowTails& tails, const MapList& list)
{
    const ListEdit* edit = nullptr;
    for (std::uint64_t change = tails.list.listChanges + 1; change <= mapListsChanged; ++change) {
        const ListEdit* one = listEdit(change);
        if (!one || (one->list == &list && edit))
            return false;
        if (one->list == &list)
            edit = one;
    }
    if (edit) {
        if (!tails.byCode || !tails.packs.follow(list, *edit, drawnPackTail))
            return false;
        ++tails.followed;
    }
    return tails.size() == list.size();
}

// The drawn tails of `list`'s rows, made again only after the list changed,
// and then only where the change needs it.
const RowTails& tailsOf(Kestrune& plugin, const MapList& list, RowsApart apart)
{
    RowTails& tails = apart == RowsApart::byCode ? plugin.settingsPage.trainingTails : plugin.settingsPage.workshopTails;
    const ListStamp stamp = ListStamp::of(list);
    if (tails.valid && tails.list == stamp)
        return tails;
    if (tails.valid && followChanges(tails, list)) {
        tails.list = stamp;
        return tails;
    }
    tails.valid = false;
    ++tails.made;
    tails.byCode = apart == RowsApart::byCode;
    if (tails.byCode) {
        tails.packs.make(list, drawnPackTail);
    } else {
        // The folder's bytes once, and each row's path as the bytes after them.
        const std::string folder = narrowFolder(plugin.workshopRoot);
        const std::vector<RowTail> made =
            folderTails(list, [&folder](const MapChoice& row) { return pathBelow(row.loadArg, folder); });
        tails.folders.resize(made.size());
        for (std::size_t i = 0; i < made.size(); ++i)
            tails.folders[i] = drawnFolderTail(made[i]);
    }
    tails.list = stamp;
    tails.valid = true;
    return tails;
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

// Said beside the filter while its pass carries on over the next frames.
constexpr const char* kFiltering = "filtering...";

// The terms of a filter's text as Dear ImGui's filter reads them: parted by
// commas, blanks trimmed, empty ones passed over. False when one excludes
// ("-word") or none is left: then `terms` says nothing of what it keeps.
bool includedTerms(std::string_view text, std::vector<std::string_view>& terms)
{
    terms.clear();
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (true) {
        const std::size_t comma = text.find(',');
        std::string_view term = text.substr(0, comma);
        while (!term.empty() && blank(term.front()))
            term.remove_prefix(1);
        while (!term.empty() && blank(term.back()))
            term.remove_suffix(1);
        if (!term.empty() && term.front() == '-')
            return false;
        if (!term.empty())
            terms.push_back(term);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return !terms.empty();
}

// Whether `text` holds `term`, letters in either case, as the filter compares them.
bool holds(std::string_view text, std::string_view term)
{
    const auto same = [](char a, char b) {
        return toupper(static_cast<unsigned char>(a)) == toupper(static_cast<unsigned char>(b));
    };
    return std::search(text.begin(), text.end(), term.begin(), term.end(), same) != text.end();
}

// Whether every row the filter `narrower` lets through, `wider` lets through
// too: both only include, and each term of the narrower holds a term of the
// wider (a row holding the longer holds the shorter).
bool narrows(std::string_view wider, std::string_view narrower)
{
    std::vector<std::string_view> was, now;
    if (!includedTerms(wider, was) || !includedTerms(narrower, now))
        return false;
    return std::all_of(now.begin(), now.end(), [&was](std::string_view term) {
        return std::any_of(was.begin(), was.end(), [term](std::string_view old) { return holds(term, old); });
    });
}

// Starts the pass of the filter's text: from what the last pass kept, and
// what it had yet to look at, when the text narrows the last; otherwise
// from every row.
void startPass(OpenList& open, bool narrowed)
{
    OpenList::Pass& pass = open.pass;
    ++open.filterPasses;
    if (!narrowed) {
        open.filteredRows.clear();
        pass.listed.clear();
        pass.nextListed = 0;
        pass.rest = 0;
        return;
    }
    // The rows kept so far all stand before those not yet looked at, so
    // the list's order holds. The vectors trade storage, so that typing
    // on allocates nothing once they have grown.
    std::vector<std::int32_t> next;
    next.swap(open.filteredRows);
    next.insert(next.end(), pass.listed.begin() + static_cast<std::ptrdiff_t>(pass.nextListed), pass.listed.end());
    pass.listed.swap(next);
    open.filteredRows.swap(next);
    open.filteredRows.clear();
    pass.nextListed = 0;
}

// Runs the filter's pass over the list for one frame's slice, starting it
// again first if the text or the list changed. True while it has more to do.
bool filterRows(OpenList& open, const MapList& list, const RowTails* tails)
{
    OpenList::Pass& pass = open.pass;
    const ListStamp stamp = ListStamp::of(list);
    const char* text = open.filter.InputBuf;
    const bool sameList = pass.valid && pass.list == stamp;
    if (!sameList || std::strcmp(pass.filter, text) != 0) {
        startPass(open, sameList && narrows(pass.filter, text));
        pass.list = stamp;
        std::memcpy(pass.filter, text, sizeof pass.filter);
        pass.valid = true;
    }
    // The filter sees what a row shows, so a label of any length costs a
    // bounded look; a row told apart shows its tail too.
    std::size_t budget = open.sliceBytes;
    while (budget > 0 && !pass.done(list.size())) {
        const std::size_t i = pass.nextListed < pass.listed.size()
                                  ? static_cast<std::size_t>(pass.listed[pass.nextListed++])
                                  : pass.rest++;
        const std::string& label = list[i].label;
        const std::string_view tail = tails ? tails->drawn(i) : std::string_view();
        bool passes = false;
        std::size_t looked = 0;
        if (!tail.empty()) {
            open.rowText.assign(label, 0, shownLabelBytes(label, kLabelShownBytes - tail.size()));
            open.rowText += tail;
            passes = open.filter.PassFilter(open.rowText.data(), open.rowText.data() + open.rowText.size());
            looked = open.rowText.size();
        } else {
            looked = shownLabelBytes(label);
            passes = open.filter.PassFilter(label.data(), label.data() + looked);
        }
        if (passes)
            open.filteredRows.push_back(static_cast<std::int32_t>(i));
        budget -= std::min(budget, looked + kFilterRowCost);
    }
    return !pass.done(list.size());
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
    if (!tail.empty())  // an empty view may have no bytes at all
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
    const RowTails* tails = apart == RowsApart::no ? nullptr : &tailsOf(plugin, list, apart);
    const auto tailOf = [tails](std::int32_t position) {
        return tails ? tails->drawn(static_cast<std::size_t>(position)) : std::string_view();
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
        open.pass.valid = false;
        open.widestRow = 0.0f;
    }
    // The pass goes first, on the text as the last frame left it (typing
    // shows in the next frame): the field then knows whether "filtering..."
    // stands beside it, and leaves it room, so the list keeps its width.
    const bool filtering = open.filter.IsActive();
    const bool running = filtering && filterRows(open, list, tails);
    if (running) {
        const float room = ImGui::CalcTextSize(kFiltering).x + ImGui::GetStyle().ItemInnerSpacing.x;
        open.filter.Draw("Filter", std::max(1.0f, ImGui::CalcItemWidth() - room));
        ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
        ImGui::TextDisabled("%s", kFiltering);
    } else {
        open.filter.Draw("Filter");
    }
    plantedFault("picker");  // a test's fault inside the open list (plugin/boundary.h)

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
