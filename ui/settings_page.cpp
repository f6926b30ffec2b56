// The settings page: a column of Dear ImGui widgets drawn into the host's
// settings window, once per frame, afresh from the plugin's fields and lists.
// Whatever the user changes in a frame is written back in that frame.
//
// Index:
//   - Add form buffers
//   - Labels
//   - Map picker
//   - Add and remove
//   - Status line
//   - Page
#include "ui/settings_page.h"

#include "maps/map_choice.h"
#include "maps/mods_folder.h"
#include "maps/training_file.h"
#include "plugin/Kestrune.h"
#include "ui/row_id.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

//-----------------------------------------------------------------------------
// Add form buffers
//-----------------------------------------------------------------------------

// Module-level, zero at load: what the user typed survives the host closing
// and reopening its settings window.
char newTrainingCode[32];
char newTrainingName[64];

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

namespace {

constexpr const char* kRequeueTip =
    "After loading a Freeplay/Training/Workshop map, you'll be queued back into the mode you were in before.";
constexpr const char* kStayTip =
    "After winning a game, it keeps you in the lobby, allowing you to team up with you team mate";
constexpr const char* kAddTip = "Adds a custom training map to the list.";
constexpr const char* kRemoveTip = "Removes the selected training map from the list.";
constexpr const char* kRotateTip = "After each match, the next map of the chosen list is selected for the match after";
constexpr const char* kListUnreadable = "The training list could not be read, so it was not changed.";

template <std::size_t N>
std::string bufferText(const char (&buffer)[N])
{
    return std::string(buffer, strnlen(buffer, N));
}

void gap()
{
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
}

void tooltipWhenHovered(const char* text)
{
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", text);
}

//-----------------------------------------------------------------------------
// Map picker
//-----------------------------------------------------------------------------

// The open list's filter. Only one list is open at a time, and each opening
// starts from an empty filter, so one is enough.
ImGuiTextFilter rowFilter;
// Positions, in the full list, of the rows the filter lets through.
std::vector<std::int32_t> filteredRows;

// What filteredRows were made from. They are made again only when one of
// these changes (or a list opens): filtering a long list every frame would
// stall the game for as long as the filter is set.
struct FilteredFrom {
    bool valid = false;
    const MapList* list = nullptr;
    const MapChoice* storage = nullptr;  // moved by most changes of the list
    std::size_t size = 0;
    std::uint64_t listChanges = 0;       // mapListsChanged, for the changes that do not move it
    char filter[sizeof(ImGuiTextFilter::InputBuf)] = {};
};
FilteredFrom filteredFrom;
std::uint64_t rowFilterPasses = 0;

void filterRows(const MapList& list)
{
    FilteredFrom& from = filteredFrom;
    if (from.valid && from.list == &list && from.storage == list.data() && from.size == list.size() &&
        from.listChanges == mapListsChanged && std::strcmp(from.filter, rowFilter.InputBuf) == 0)
        return;
    from.valid = false;
    ++rowFilterPasses;
    // The filter sees what a row shows, so a label of any length costs a
    // bounded look.
    filteredRows.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string& label = list[i].label;
        if (rowFilter.PassFilter(label.data(), label.data() + shownLabelBytes(label)))
            filteredRows.push_back(static_cast<std::int32_t>(i));
    }
    from.list = &list;
    from.storage = list.data();
    from.size = list.size();
    from.listChanges = mapListsChanged;
    std::memcpy(from.filter, rowFilter.InputBuf, sizeof from.filter);
    from.valid = true;
}

// The widest row drawn since the list opened. The list sizes itself to its
// content, and only the rows in view are content: without this it would
// narrow and widen as it scrolls past long and short names.
float widestRow = 0.0f;

// "..." after a label cut short, as one text with the preview's own
// terminator: the combo takes a C string.
char previewBuffer[kLabelShownBytes + 4];

const char* previewText(const std::string& label)
{
    const std::size_t shown = shownLabelBytes(label);
    if (shown == label.size())
        return label.c_str();
    std::memcpy(previewBuffer, label.data(), shown);
    std::memcpy(previewBuffer + shown, "...", 4);
    return previewBuffer;
}

// The preview of a chosen map that no row has: what it is, and that it is
// missing. Kept between frames, so that its storage is not made each frame.
std::string missingPreview;

const char* missingText(const std::string& identity)
{
    const std::size_t shown = shownLabelBytes(identity);
    missingPreview.assign(identity, 0, shown);
    if (shown < identity.size())
        missingPreview += "...";
    missingPreview += " (missing)";
    return missingPreview.c_str();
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

// One combo over `list` selecting into `index`. While its list is open the
// settings are saved every frame, the frame of a click included, so a new
// choice is on disk at once (the save itself skips bytes already there, and
// looks at the file only a few times a second while nothing changes).
// `missing` is the identity of a chosen map that no row has: no row is the
// current one then, whatever the index. True when a row was clicked.
bool drawPicker(Kestrune& plugin, const char* text, const MapList& list, std::int32_t& index,
                const std::string* missing = nullptr)
{
    // A stored index may lie outside the list: the preview is then empty.
    const MapChoice* selected = missing ? nullptr : rowAt(list, index);
    const char* preview = missing ? missingText(*missing) : selected ? previewText(selected->label) : "";
    if (!ImGui::BeginCombo(text, preview))
        return false;
    const bool opening = ImGui::IsWindowAppearing();
    if (opening) {
        rowFilter.Clear();
        filteredFrom.valid = false;
        widestRow = 0.0f;
    }
    rowFilter.Draw("Filter");

    const bool filtering = rowFilter.IsActive();
    if (filtering)
        filterRows(list);
    const int count = static_cast<int>(filtering ? filteredRows.size() : list.size());

    // Only the rows in view are drawn: a list of any length costs a frame
    // the same.
    const float rowsTop = ImGui::GetCursorPosY();
    bool currentDrawn = false;
    bool clicked = false;
    ImGuiListClipper clipper;
    clipper.Begin(count);
    while (clipper.Step()) {
        for (int shown = clipper.DisplayStart; shown < clipper.DisplayEnd; ++shown) {
            const std::int32_t position = filtering ? filteredRows[static_cast<std::size_t>(shown)] : shown;
            const bool current = selected && index == position;
            currentDrawn = currentDrawn || current;
            if (drawRow(list[static_cast<std::size_t>(position)], position, current)) {
                index = position;
                clicked = true;
            }
            widestRow = std::max(widestRow, ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x);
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
    ImGui::SetCursorPosX(widestRow);
    ImGui::SetCursorPos(end);
    ImGui::EndCombo();
    plugin.saveSettingsEachFrame();
    return clicked;
}

//-----------------------------------------------------------------------------
// Add and remove
//-----------------------------------------------------------------------------

void addTrainingMap(Kestrune& plugin)
{
    const std::string code = bufferText(newTrainingCode);
    const std::string name = bufferText(newTrainingName);
    plugin.addRefusal = trainingAddRefusal(code, name);
    // The pack goes into what the file holds now, so that a line added by
    // hand while the game runs is kept; a file that is there but cannot be
    // read is not replaced.
    if (!plugin.addRefusal && !plugin.refreshTrainingList())
        plugin.addRefusal = kListUnreadable;
    if (!plugin.addRefusal) {
        trainingMaps.push_back({code, name});
        ++mapListsChanged;
        plugin.saveTrainingList();
        // A chosen pack that was missing is selected again when it comes back.
        plugin.resolveTrainingChoice();
        plugin.removeRefusal = nullptr;
        // Emptied even when the file could not be written: the row is in the
        // list and reaches the file with the next add that succeeds.
        newTrainingCode[0] = '\0';
        newTrainingName[0] = '\0';
    }
    plugin.saveSettings();
    plugin.saveChoices();
}

void removeTrainingMap(Kestrune& plugin)
{
    plugin.removeRefusal = nullptr;
    if (!plugin.refreshTrainingList()) {
        plugin.removeRefusal = kListUnreadable;
        return;
    }
    // A missing chosen pack: the row at the index is one the player never chose.
    if (plugin.trainingMissing)
        return;
    const std::int32_t index = plugin.trainingIndex;
    if (!rowAt(trainingMaps, index))
        return;
    trainingMaps.erase(trainingMaps.begin() + index);
    ++mapListsChanged;
    plugin.saveTrainingList();
    // The pack that took its place stays selected; past the end, the new
    // last one; in an empty list, 0 as at first.
    const auto size = static_cast<std::int32_t>(trainingMaps.size());
    if (index >= size)
        plugin.trainingIndex = size > 0 ? size - 1 : 0;
    plugin.chooseTrainingRow();
    plugin.saveSettings();
    plugin.saveChoices();
}

//-----------------------------------------------------------------------------
// Status line
//-----------------------------------------------------------------------------

// "N workshop maps in <folder>", and on a second line what kept the scan
// from the whole folder, made again only after a scan (every scan moves
// mapListsChanged; a folder of megabytes is not compared each frame), and
// wrapped again only when that text, the width or the font changed: the line
// is the same from frame to frame, and Dear ImGui's own wrapping would wrap
// it twice each frame (to measure it and to draw it).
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
StatusLine statusLine;

void drawStatusLine(const Kestrune& plugin)
{
    StatusLine& line = statusLine;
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
        const std::size_t shown = shownLabelBytes(folder);
        line.text = std::to_string(count) + (count == 1 ? " workshop map in " : " workshop maps in ");
        line.text.append(folder, 0, shown);
        if (shown < folder.size())
            line.text += "...";
        // So that the player sees the folder is the wrong one.
        if (scan.stoppedAfter != 0)
            line.text += "\nMods folder scan stopped after " + std::to_string(scan.stoppedAfter) + " entries";
        if (!scan.unreadable.empty())
            line.text += "\nMods folder cannot be read: " + scan.unreadable;
        wrap = true;
    }
    // Wrapped: a folder is often wider than the window, and all that is shown
    // of it matters.
    // At the window's edge, as Dear ImGui's wrapped text would be.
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

}  // namespace

std::uint64_t openListFilterPasses() { return rowFilterPasses; }

// `text` with a line feed at each place where Dear ImGui's wrapped text would
// break it at `width`, by its rule: a word that does not fit starts the next
// line, and the blanks at a break are dropped.
std::string wrappedText(std::string_view text, const ImFont& font, float fontSize, float width)
{
    const float scale = fontSize / font.FontSize;
    std::string out;
    out.reserve(text.size() + 16);
    const char* s = text.data();
    const char* const end = s + text.size();
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (s < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(s, '\n', static_cast<std::size_t>(end - s)));
        if (!lineEnd)
            lineEnd = end;
        while (s < lineEnd) {
            const char* eol = font.CalcWordWrapPositionA(scale, s, lineEnd, width);
            if (eol <= s) {
                // Not even one character fits: it goes on a line of its own.
                eol = s + 1;
                while (eol < lineEnd && (static_cast<unsigned char>(*eol) & 0xC0) == 0x80)
                    ++eol;
            }
            const char* shownEnd = eol;
            while (shownEnd > s && blank(shownEnd[-1]) && eol < lineEnd)
                --shownEnd;
            out.append(s, shownEnd);
            s = eol;
            while (s < lineEnd && blank(*s))
                ++s;
            if (s < lineEnd)
                out += '\n';
        }
        if (lineEnd < end)
            out += '\n';
        s = lineEnd < end ? lineEnd + 1 : end;
    }
    return out;
}

const char* trainingAddRefusal(std::string_view code, std::string_view name)
{
    if (code.empty())
        return "Type the training map's code first.";
    for (const char c : code) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ',')
            return "A code cannot contain a comma.";
        if (c == ' ')
            return "A code cannot contain a space.";
        if (c == ';' || c == '"')
            return "A code cannot contain ; or \".";
        if (byte < 0x20 || byte == 0x7F)
            return "A code cannot contain control characters.";
    }
    if (name.empty())
        return "Type a name for the training map.";
    return nullptr;
}

//-----------------------------------------------------------------------------
// Page
//-----------------------------------------------------------------------------

void Kestrune::drawSettingsPage()
{
    ImGui::TextUnformatted("Kestrune Settings");

    // Looked up every frame and dropped at the end of it: the variable is the
    // host's, and it is the master of `enabled`. Its name is the one
    // allocation a frame that changes nothing makes: `getCvar` takes it by value.
    CVarWrapper enabledVar = cvars->getCvar(kEnabledVar);
    if (!enabledVar)
        return;
    enabled = enabledVar.getBoolValue();
    if (ImGui::Checkbox("Enable Kestrune", &enabled)) {
        enabledVar.setValue(enabled ? 1 : 0);
        saveSettings();
    }

    gap();
    if (ImGui::Checkbox("Reque", &requeue))
        saveSettings();
    tooltipWhenHovered(kRequeueTip);
    // Bound to its variable, the choice's only store, kept by the host across
    // loads (the settings file has no place for it). The field follows the
    // variable through the callback registered at load, so the variable is
    // looked up by name only to be set, not every frame.
    if (ImGui::Checkbox("Win = Stay in Lobby", &stayInLobbyOnWin)) {
        CVarWrapper stayVar = cvars->getCvar(kStayInLobbyVar);
        if (stayVar)
            stayVar.setValue(stayInLobbyOnWin ? 1 : 0);
    }
    tooltipWhenHovered(kStayTip);

    gap();
    ImGui::TextUnformatted("Select Map Type:");
    const auto chooseMapType = [this](bool freeplay, bool training, bool workshop) {
        loadFreeplay = freeplay;
        loadTraining = training;
        loadWorkshop = workshop;
        saveSettings();
    };
    if (ImGui::RadioButton("Freeplay", loadFreeplay))
        chooseMapType(true, false, false);
    ImGui::SameLine();
    if (ImGui::RadioButton("Training", loadTraining))
        chooseMapType(false, true, false);
    ImGui::SameLine();
    if (ImGui::RadioButton("Workshop", loadWorkshop))
        chooseMapType(false, false, true);

    ImGui::Spacing();
    // A hand-edited file can set several flags: "Maps" shows whenever neither
    // Training nor Workshop is on, and those two may both show.
    if (!loadTraining && !loadWorkshop)
        drawPicker(*this, "Maps", freeplayMaps, freeplayIndex);
    // A picked pack or map is the choice from now on, by what it is.
    const bool trainingPicker = loadTraining && !trainingMaps.empty();
    if (trainingPicker &&
        drawPicker(*this, "Training Packs", trainingMaps, trainingIndex, trainingMissing ? &trainingChoice : nullptr)) {
        chooseTrainingRow();
        saveChoices();
    }
    if (loadWorkshop && !workshopMaps.empty() &&
        drawPicker(*this, "Workshop Maps", workshopMaps, workshopIndex, workshopMissing ? &workshopChoice : nullptr)) {
        chooseWorkshopRow();
        saveChoices();
    }

    gap();
    ImGui::TextUnformatted("Add a Training Map");
    // A refusal stands until the code it was about is changed.
    if (ImGui::InputText("Training Map Code", newTrainingCode, sizeof newTrainingCode))
        addRefusal = nullptr;
    ImGui::InputText("Training Map Name", newTrainingName, sizeof newTrainingName);
    if (ImGui::Button("Add Training Map"))
        addTrainingMap(*this);
    tooltipWhenHovered(kAddTip);
    if (addRefusal)
        ImGui::TextUnformatted(addRefusal);
    if (trainingPicker) {
        if (ImGui::Button("Remove Training Map"))
            removeTrainingMap(*this);
        tooltipWhenHovered(kRemoveTip);
        if (removeRefusal)
            ImGui::TextUnformatted(removeRefusal);
    }

    gap();
    drawStatusLine(*this);
    if (ImGui::Button("Rescan Workshop Maps"))
        rescanWorkshop();

    gap();
    // Bound like "Win = Stay in Lobby", and for the same reasons: its
    // variable is its only store, and the field follows the variable through
    // its callback, so the variable is looked up by name only to be set.
    if (ImGui::Checkbox("Next Map Each Match", &nextMapEachMatch)) {
        CVarWrapper rotateVar = cvars->getCvar(kRotateVar);
        if (rotateVar)
            rotateVar.setValue(nextMapEachMatch ? 1 : 0);
    }
    tooltipWhenHovered(kRotateTip);
}
