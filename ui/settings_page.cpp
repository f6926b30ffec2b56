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
//   - Unwinding after a throw
//   - The page
#include "ui/host_imgui_check.h"
#include "ui/page_items.h"
#include "ui/settings_page_internal.h"

#include "plugin/boundary.h"

#include <imgui.h>
#include <imgui_internal.h>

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

constexpr const char* kSettingsNotSaved = "Settings could not be saved: ";
constexpr const char* kSettingsKept =
    "The settings file has values that could not be read; it is kept as it is until you change a choice.";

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

// Under the choices the settings file keeps: why they could not be saved,
// or that the file was kept as it was found. Wrapped at the window's edge:
// the line is there only while something is wrong, and must show whole.
void drawSettingsLine(const Kestrune& plugin)
{
    const SettingsOnDisk& disk = plugin.settingsOnDisk;
    const char* text = nullptr;
    std::string failure;
    if (!disk.failure.empty()) {
        failure = kSettingsNotSaved + disk.failure;
        text = failure.c_str();
    } else if (disk.kept && disk.keptUnread) {
        text = kSettingsKept;
    }
    if (!text)
        return;
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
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
    drawSettingsLine(plugin);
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
                   RowsApart::byCode, &Kestrune::chooseTrainingRow);
    if (k.loadWorkshop && !workshopMaps.empty())
        drawPicker(k, "Workshop Maps", workshopMaps, k.workshopIndex, k.workshopMissing ? &k.workshopChoice : nullptr,
                   RowsApart::byFolder, &Kestrune::chooseWorkshopRow);
}

void drawWorkshopScan(Kestrune& plugin)
{
    drawStatusLine(plugin);
    if (ImGui::Button("Rescan Workshop Maps"))
        plugin.rescanWorkshop();
}

//-----------------------------------------------------------------------------
// Unwinding after a throw
//-----------------------------------------------------------------------------

// How deep Dear ImGui's stacks were when the page began. A page cut short by
// an exception leaves open what it began (the open list's popup window, its
// tooltip); the host then ends its own window and the frame expecting the
// stacks as it left them, and Dear ImGui would end the wrong window, or stop
// at its checks. Dear ImGui 1.86 has ErrorCheckEndWindowRecover, but it
// unwinds to the start of the host's window, not to where the page began,
// and the host's 1.75 has nothing of the kind: this is the small part of it
// that the page needs, on members both releases have.
struct StackDepth {
    int windows = 0;  // the window stack: the host's window on top
    int ids = 0;      // the host window's ID stack
};

StackDepth stackDepth()
{
    const ImGuiContext& g = *GImGui;
    return {g.CurrentWindowStack.Size, g.CurrentWindow ? g.CurrentWindow->IDStack.Size : 0};
}

void unwindTo(const StackDepth& depth)
{
    ImGuiContext& g = *GImGui;
    // Each window by the call that ends its kind: a popup's (the combo's)
    // also leaves the popup stack as it found it.
    while (g.CurrentWindowStack.Size > depth.windows && g.CurrentWindow) {
        const ImGuiWindowFlags flags = g.CurrentWindow->Flags;
        if (flags & ImGuiWindowFlags_Popup)
            ImGui::EndPopup();
        else if (flags & ImGuiWindowFlags_ChildWindow)
            ImGui::EndChild();
        else
            ImGui::End();
    }
    while (g.CurrentWindow && g.CurrentWindow->IDStack.Size > depth.ids)
        ImGui::PopID();
}

}  // namespace

}  // namespace settings_page

//-----------------------------------------------------------------------------
// The page
//-----------------------------------------------------------------------------

// The host's call: whatever the page throws is caught here, with Dear
// ImGui's stacks put back as the host left them, so that its frame ends
// well; a run of failing frames is logged once.
void Kestrune::drawSettingsPage()
{
    using namespace settings_page;
    atBoundary("drawSettingsPage", [this] {
        const ImGuiContext* const context = ImGui::GetCurrentContext();
        if (!context)
            return;  // no context attached: nothing can be drawn
        // Before anything touches it: a context of another Dear ImGui
        // release costs the page, not the game.
        if (!pageMayDrawOn(settingsPage.hostContext, context))
            return;
        const StackDepth depth = stackDepth();
        try {
            drawPage();
        } catch (...) {
            unwindTo(depth);
            throw;
        }
    }, &settingsPage.failing);
}

void Kestrune::drawPage()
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
    plantedFault("page_sections");  // a test's fault part way down the page (plugin/boundary.h)

    gap();
    drawTrainingButtons(*this, trainingPicker);

    gap();
    drawWorkshopScan(*this);

    gap();
    drawVariableBox(*this, "Next Map Each Match", kRotateVar, nextMapEachMatch);
    tooltipWhenHovered(kRotateTip);
}
