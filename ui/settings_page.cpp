// The settings page: a column of Dear ImGui widgets drawn into the host's
// settings window, once per frame, afresh from the plugin's fields and lists.
// Whatever the user changes in a frame is written back in that frame.
//
// Index:
//   - Add form buffers
//   - Map picker
//   - Add and remove
//   - Page
#include "ui/settings_page.h"

#include "maps/map_choice.h"
#include "maps/mods_folder.h"
#include "maps/training_file.h"
#include "plugin/Kestrune.h"

#include <imgui.h>

#include <cstring>
#include <string>

//-----------------------------------------------------------------------------
// Add form buffers
//-----------------------------------------------------------------------------

// Module-level, zero at load: what the user typed survives the host closing
// and reopening its settings window.
char newTrainingCode[32];
char newTrainingName[64];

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

// One combo over `list` selecting into `index`. While its list is open the
// settings are saved every frame, the frame of a click included, so a new
// choice is on disk at once.
void drawPicker(Kestrune& plugin, const char* text, const MapList& list, std::int32_t& index)
{
    // A stored index may lie outside the list: the preview is then empty.
    const MapChoice* selected = rowAt(list, index);
    if (!ImGui::BeginCombo(text, selected ? selected->label.c_str() : ""))
        return;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::int32_t position = static_cast<std::int32_t>(i);
        const bool current = index == position;
        const std::string& label = list[i].label;
        // Labels repeat (the same pack twice, two workshop maps of one name)
        // and may hold "##": the row's position is its identifier, and the
        // label is drawn as plain text over the row, so a click selects the
        // row clicked and every character of the label shows.
        ImGui::PushID(position);
        if (ImGui::Selectable("##row", current))
            index = position;
        if (current)
            ImGui::SetItemDefaultFocus();
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::TextUnformatted(label.data(), label.data() + label.size());
        ImGui::PopID();
    }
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

std::string scanSummary(const Kestrune& plugin)
{
    // The count first, where it is seen at a glance.
    const std::size_t count = workshopMaps.size();
    return std::to_string(count) + (count == 1 ? " workshop map in " : " workshop maps in ") +
           plugin.workshopFolder;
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
    CVarWrapper enabledVar = cvars->getCvar("kestrune_enabled");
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
    CVarWrapper stayVar = cvars->getCvar("kestrune_stay_in_lobby");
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
    // Wrapped: a folder is often wider than the window, and all of it matters.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(scanSummary(*this).c_str());
    ImGui::PopTextWrapPos();
    if (ImGui::Button("Rescan Workshop Maps")) {
        const CVarWrapper folderVar = cvars->getCvar("kestrune_mods_folder");
        if (scanWorkshop(folderVar ? folderVar.getStringValue() : std::string(), true))
            saveSettings();
    }
}
