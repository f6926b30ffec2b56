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
// Positions, in the full list, of the rows the filter lets through; kept
// between frames so that its storage is not made again each frame.
std::vector<std::int32_t> filteredRows;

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
// choice is on disk at once (the save itself skips bytes already there).
void drawPicker(Kestrune& plugin, const char* text, const MapList& list, std::int32_t& index)
{
    // A stored index may lie outside the list: the preview is then empty.
    const MapChoice* selected = rowAt(list, index);
    if (!ImGui::BeginCombo(text, selected ? previewText(selected->label) : ""))
        return;
    const bool opening = ImGui::IsWindowAppearing();
    if (opening) {
        rowFilter.Clear();
        widestRow = 0.0f;
    }
    rowFilter.Draw("Filter");

    // The filter sees what a row shows, so a label of any length costs a
    // bounded look.
    const bool filtering = rowFilter.IsActive();
    if (filtering) {
        filteredRows.clear();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string& label = list[i].label;
            if (rowFilter.PassFilter(label.data(), label.data() + shownLabelBytes(label)))
                filteredRows.push_back(static_cast<std::int32_t>(i));
        }
    }
    const int count = static_cast<int>(filtering ? filteredRows.size() : list.size());

    // Only the rows in view are drawn: a list of any length costs a frame
    // the same.
    const float rowsTop = ImGui::GetCursorPosY();
    bool currentDrawn = false;
    ImGuiListClipper clipper;
    clipper.Begin(count);
    while (clipper.Step()) {
        for (int shown = clipper.DisplayStart; shown < clipper.DisplayEnd; ++shown) {
            const std::int32_t position = filtering ? filteredRows[static_cast<std::size_t>(shown)] : shown;
            const bool current = index == position;
            currentDrawn = currentDrawn || current;
            if (drawRow(list[static_cast<std::size_t>(position)], position, current))
                index = position;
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
        drawRow(*selected, index, true);  // a click keeps it selected
        ImGui::SetCursorPos(end);
    }
    // Moving the cursor out to the widest row's end makes it part of the
    // content's extent, without an item.
    const ImVec2 end = ImGui::GetCursorPos();
    ImGui::SetCursorPosX(widestRow);
    ImGui::SetCursorPos(end);
    ImGui::EndCombo();
    plugin.saveSettings();
}

//-----------------------------------------------------------------------------
// Add and remove
//-----------------------------------------------------------------------------

void addTrainingMap(Kestrune& plugin)
{
    const std::string code = bufferText(newTrainingCode);
    const std::string name = bufferText(newTrainingName);
    plugin.addRefusal = trainingAddRefusal(code, name);
    if (!plugin.addRefusal) {
        trainingMaps.push_back({code, name});
        saveTrainingMaps();
        // Emptied even when the file could not be written: the row is in the
        // list and reaches the file with the next add that succeeds.
        newTrainingCode[0] = '\0';
        newTrainingName[0] = '\0';
    }
    plugin.saveSettings();
}

void removeTrainingMap(Kestrune& plugin)
{
    const std::int32_t index = plugin.trainingIndex;
    if (!rowAt(trainingMaps, index))
        return;
    trainingMaps.erase(trainingMaps.begin() + index);
    saveTrainingMaps();
    // The pack that took its place stays selected; past the end, the new
    // last one; in an empty list, 0 as at first.
    const auto size = static_cast<std::int32_t>(trainingMaps.size());
    if (index >= size)
        plugin.trainingIndex = size > 0 ? size - 1 : 0;
    plugin.saveSettings();
}

//-----------------------------------------------------------------------------
// Status line
//-----------------------------------------------------------------------------

// "N workshop maps in <folder>", and on a second line what kept the scan
// from the whole folder, made again only when a scan changed any of it: the
// text is the same from frame to frame, and making it every frame would cost
// allocations for nothing.
struct StatusLine {
    bool made = false;
    std::size_t count = 0;
    std::string folder;
    WorkshopScanResult scan;
    std::string text;
};
StatusLine statusLine;

void drawStatusLine(const Kestrune& plugin)
{
    StatusLine& line = statusLine;
    const std::size_t count = workshopMaps.size();
    if (!line.made || line.count != count || line.folder != plugin.workshopFolder ||
        !(line.scan == plugin.workshopScan)) {
        line.made = true;
        line.count = count;
        line.folder = plugin.workshopFolder;
        line.scan = plugin.workshopScan;
        // The count first, where it is seen at a glance. The folder is the
        // player's own text, cut as a label is: a path of megabytes would
        // cost every frame, and Dear ImGui cannot draw one at all.
        const std::size_t shown = shownLabelBytes(line.folder);
        line.text = std::to_string(count) + (count == 1 ? " workshop map in " : " workshop maps in ");
        line.text.append(line.folder, 0, shown);
        if (shown < line.folder.size())
            line.text += "...";
        // So that the player sees the folder is the wrong one.
        if (line.scan.stoppedAfter != 0)
            line.text += "\nMods folder scan stopped after " + std::to_string(line.scan.stoppedAfter) + " entries";
        if (!line.scan.unreadable.empty())
            line.text += "\nMods folder cannot be read: " + line.scan.unreadable;
    }
    // Wrapped: a folder is often wider than the window, and all of it matters.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(line.text.data(), line.text.data() + line.text.size());
    ImGui::PopTextWrapPos();
}

}  // namespace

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
    // host's, and it is the master of `enabled`.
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
    // Bound like the master switch: the variable is the choice's only store,
    // kept by the host across loads; the settings file has no place for it.
    CVarWrapper stayVar = cvars->getCvar(kStayInLobbyVar);
    if (stayVar)
        stayInLobbyOnWin = stayVar.getBoolValue();
    if (ImGui::Checkbox("Win = Stay in Lobby", &stayInLobbyOnWin) && stayVar)
        stayVar.setValue(stayInLobbyOnWin ? 1 : 0);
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
    const bool trainingPicker = loadTraining && !trainingMaps.empty();
    if (trainingPicker)
        drawPicker(*this, "Training Packs", trainingMaps, trainingIndex);
    if (loadWorkshop && !workshopMaps.empty())
        drawPicker(*this, "Workshop Maps", workshopMaps, workshopIndex);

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
    }

    gap();
    drawStatusLine(*this);
    if (ImGui::Button("Rescan Workshop Maps"))
        rescanWorkshop();
}
