// The settings page: a column of Dear ImGui widgets drawn into the host's
// settings window, once per frame, afresh from the plugin's fields and lists.
// Whatever the user changes in a frame is written back in that frame.
//
// The page's parts stand beside this file (ui/settings_page_internal.h):
// the pickers and their filter, the training list's buttons, the status line.
//
// Index:
//   - Small widgets
//   - The page's sections
//   - The page
#include "ui/settings_page_internal.h"

#include <imgui.h>

namespace settings_page {

//-----------------------------------------------------------------------------
// Small widgets
//-----------------------------------------------------------------------------

void tooltipWhenHovered(const char* text)
{
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", text);
}

namespace {

constexpr const char* kRequeueTip =
    "After loading a Freeplay/Training/Workshop map, you'll be queued back into the mode you were in before.";
constexpr const char* kStayTip =
    "After winning a game, it keeps you in the lobby, allowing you to team up with you team mate";
constexpr const char* kRotateTip = "After each match, the next map of the chosen list is selected for the match after";

void gap()
{
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
}

// A check box bound to a console variable that is the choice's only store,
// kept by the host across loads (the settings file has no place for it). The
// field follows the variable through the callback registered at load, so the
// variable is looked up by name only to be set, not every frame.
void drawVariableBox(Kestrune& plugin, const char* label, const char* variable, bool& field)
{
    if (!ImGui::Checkbox(label, &field))
        return;
    CVarWrapper var = plugin.cvars->getCvar(variable);
    if (var)
        var.setValue(field ? 1 : 0);
}

//-----------------------------------------------------------------------------
// The page's sections
//-----------------------------------------------------------------------------

void drawMatchOptions(Kestrune& plugin)
{
    if (ImGui::Checkbox("Reque", &plugin.requeue))
        plugin.saveSettings();
    tooltipWhenHovered(kRequeueTip);
    drawVariableBox(plugin, "Win = Stay in Lobby", kStayInLobbyVar, plugin.stayInLobbyOnWin);
    tooltipWhenHovered(kStayTip);
}

void drawMapType(Kestrune& plugin)
{
    ImGui::TextUnformatted("Select Map Type:");
    const auto chooseMapType = [&plugin](bool freeplay, bool training, bool workshop) {
        plugin.loadFreeplay = freeplay;
        plugin.loadTraining = training;
        plugin.loadWorkshop = workshop;
        plugin.saveSettings();
    };
    if (ImGui::RadioButton("Freeplay", plugin.loadFreeplay))
        chooseMapType(true, false, false);
    ImGui::SameLine();
    if (ImGui::RadioButton("Training", plugin.loadTraining))
        chooseMapType(false, true, false);
    ImGui::SameLine();
    if (ImGui::RadioButton("Workshop", plugin.loadWorkshop))
        chooseMapType(false, false, true);
}

// The pickers of the chosen map type. A hand-edited file can set several
// flags: "Maps" shows whenever neither Training nor Workshop is on, and those
// two may both show. A picked pack or map is the choice from now on, by what
// it is.
void drawPickers(Kestrune& k, bool trainingPicker)
{
    if (!k.loadTraining && !k.loadWorkshop)
        drawPicker(k, "Maps", freeplayMaps, k.freeplayIndex);
    if (trainingPicker)
        drawPicker(k, "Training Packs", trainingMaps, k.trainingIndex, k.trainingMissing ? &k.trainingChoice : nullptr,
                   &Kestrune::chooseTrainingRow);
    if (k.loadWorkshop && !workshopMaps.empty())
        drawPicker(k, "Workshop Maps", workshopMaps, k.workshopIndex, k.workshopMissing ? &k.workshopChoice : nullptr,
                   &Kestrune::chooseWorkshopRow);
}

void drawWorkshopScan(Kestrune& plugin)
{
    drawStatusLine(plugin);
    if (ImGui::Button("Rescan Workshop Maps"))
        plugin.rescanWorkshop();
}

}  // namespace

}  // namespace settings_page

//-----------------------------------------------------------------------------
// The page
//-----------------------------------------------------------------------------

void Kestrune::drawSettingsPage()
{
    using namespace settings_page;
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
    drawMatchOptions(*this);

    gap();
    drawMapType(*this);
    ImGui::Spacing();
    // Decided once for the frame: the remove button goes with the picker.
    const bool trainingPicker = loadTraining && !trainingMaps.empty();
    drawPickers(*this, trainingPicker);

    gap();
    drawTrainingButtons(*this, trainingPicker);

    gap();
    drawWorkshopScan(*this);

    gap();
    drawVariableBox(*this, "Next Map Each Match", kRotateVar, nextMapEachMatch);
    tooltipWhenHovered(kRotateTip);
}
