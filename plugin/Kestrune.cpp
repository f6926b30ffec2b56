// The plugin object's lifecycle: load, unload, hooks, the settings window's
// two small operations, and the workshop scan of the mods folder chosen now.
//
// Every call from the host (these, the hooks, the variables' callbacks)
// runs its body through atBoundary (plugin/boundary.h): nothing thrown
// reaches the host.
#include "plugin/Kestrune.h"

#include "plugin/boundary.h"

#include "maps/mods_folder.h"
#include "maps/settings_file.h"
#include "maps/training_file.h"
#include "maps/workshop_scan.h"
#include "plugin/log.h"

#include <imgui.h>

//-----------------------------------------------------------------------------
// Settings window
//-----------------------------------------------------------------------------

std::string SettingsWindowBase::pluginName()
{
    std::string name;
    atBoundary("pluginName", [&name] { name = kPluginName; });
    return name;
}

void SettingsWindowBase::attachImGuiContext(std::uintptr_t context)
{
    // The only place the current context is set: the plugin never makes one.
    atBoundary("attachImGuiContext",
               [context] { ImGui::SetCurrentContext(reinterpret_cast<ImGuiContext*>(context)); });
}

//-----------------------------------------------------------------------------
// Lifecycle
//-----------------------------------------------------------------------------

namespace {

// A switch's callback: the variable's new value into the field that mirrors
// it. `fault` names the test's seam between the two.
void takeVariable(const CVarWrapper& cvar, const char* fault, bool& field)
{
    const bool value = cvar.getBoolValue();
    plantedFault(fault);
    field = value;
}

}  // namespace

Kestrune::~Kestrune() = default;

void Kestrune::onLoad()
{
    atBoundary("onLoad", [this] { load(); });
}

void Kestrune::load()
{
    // First, since every log line goes through the module's handle.
    moduleCvars = cvars;
    logLine("Kestrune loaded!");

    CVarWrapper enabledVar = cvars->registerCvar(kEnabledVar, "0",
                                                 "Enable or disable Kestrune plugin", true,
                                                 true, 0.0f, true, 1.0f, true);
    enabledVar.addOnValueChanged([this](std::string, CVarWrapper cvar) {
        atBoundary(kEnabledVar, [&] { takeVariable(cvar, "enabled_read", enabled); });
    });
    // The host keeps its variables' values across loads: a switch left on
    // must not leave the plugin idle until the value happens to change.
    enabled = enabledVar.getBoolValue();

    // The settings file has no place for this choice, and older readers of the
    // file must keep working: its home is a variable, as the master switch's is.
    CVarWrapper stayVar = cvars->registerCvar(kStayInLobbyVar, "0",
                                              "Stay in the lobby after a win", true, true, 0.0f,
                                              true, 1.0f, true);
    stayVar.addOnValueChanged([this](std::string, CVarWrapper cvar) {
        atBoundary(kStayInLobbyVar, [&] { takeVariable(cvar, "stay_read", stayInLobbyOnWin); });
    });
    // The routine's switch lives beside it, for the same reasons.
    CVarWrapper rotateVar = cvars->registerCvar(kRotateVar, "0",
                                                "Select the next map after each match", true, true,
                                                0.0f, true, 1.0f, true);
    rotateVar.addOnValueChanged([this](std::string, CVarWrapper cvar) {
        atBoundary(kRotateVar, [&] { takeVariable(cvar, "rotate_read", nextMapEachMatch); });
    });
    cvars->registerCvar(kTrainingMapsVar, "", "Stored training maps", true, false, 0.0f,
                        false, 0.0f, true);
    // Games installed elsewhere than the default: a folder typed in wins.
    CVarWrapper folderVar = cvars->registerCvar(kModsFolderVar, "",
                                                "Folder to look for workshop maps in", true,
                                                false, 0.0f, false, 0.0f, true);
    folderVar.addOnValueChanged([this](std::string, CVarWrapper) {
        atBoundary(kModsFolderVar, [this] { rescanWorkshop(); });
    });

    // The lists come first: the settings hold positions in them, and their
    // identity lines name rows of the lists. Each reader that fails leaves
    // what it fills as it was (empty, at a first load) and the load goes on:
    // the hooks must be registered whatever the disk holds.
    atBoundary("load_workshop", [&] { scanWorkshop(folderVar.getStringValue(), false); });
    atBoundary("load_training", [this] { loadTrainingList(); });
    atBoundary("load_settings", [this] { loadSettings(); });
    // After the settings, which turn the option off.
    stayInLobbyOnWin = stayVar.getBoolValue();
    nextMapEachMatch = rotateVar.getBoolValue();
    LoadHooks();
}

//-----------------------------------------------------------------------------
// Workshop maps
//-----------------------------------------------------------------------------

bool Kestrune::scanWorkshop(const std::string& setting, bool keepSelection)
{
    // Everything is found first and taken in last, when nothing more can
    // fail: a scan that fails part way (out of memory) leaves the list, and
    // what the page says of it, as they were.
    MapList rows;
    std::filesystem::path folder;
    std::string shown;
    WorkshopScanResult scan;
    if (modsFolderTooLong(setting)) {
        // Named nowhere, and not made into a path at all: the library splits
        // a path into its parts as it makes it, at a cost far above the
        // text's length. Said on the page, not in the log: the player sees
        // it where the folder is shown.
        scan.tooLong = true;
    } else {
        folder = chooseModsFolder(setting, runningExecutable());
        shown = shownPath(folder);
        scan = findWorkshopMaps(folder, rows);
    }
    plantedFault("workshop_scan");
    replaceWorkshopMaps(std::move(rows));
    workshopRoot = std::move(folder);
    workshopFolder = std::move(shown);
    workshopScan = std::move(scan);

    if (workshopScan.missing)
        logLine("Mods folder not found");
    if (workshopScan.stoppedAfter != 0)
        logLine("Mods folder scan stopped after {} entries", workshopScan.stoppedAfter);
    if (!keepSelection)
        return false;
    // The chosen map is followed by what it is, not by where it stood: a map
    // gone for now is missing, and no other takes its place.
    return resolveWorkshopChoice();
}

void Kestrune::rescanWorkshop()
{
    const CVarWrapper folderVar = cvars->getCvar(kModsFolderVar);
    // Saved when the index moved: the identity lines go with it. One that
    // only became known (a list that reached the index) reaches the file
    // with the next save, and no file is made for it.
    if (scanWorkshop(folderVar ? folderVar.getStringValue() : std::string(), true))
        saveSettings();
}

void Kestrune::onUnload()
{
    // Hooks, callbacks and variables stay with the host; nothing is saved.
    atBoundary("onUnload", [] { logLine("gtfo"); });
}

void Kestrune::LoadHooks()
{
    // Each callable holds the object's address; the host drops them all when
    // it unloads the plugin, before the object can go.
    game->HookEvent("Function TAGame.GameEvent_Soccar_TA.EventMatchEnded", [this](std::string eventName) {
        atBoundary("onMatchEnded", [&] { onMatchEnded(std::move(eventName)); });
    });
    game->HookEventWithCallerPost<ServerWrapper>(
        "Function TAGame.GFxHUD_TA.HandleStatTickerMessage", [this](ServerWrapper, void* params, std::string) {
            atBoundary("onStatTickerMessage", [&] { onStatTickerMessage(params); });
        });
    game->HookEvent("Function TAGame.GFxHUD_Soccar_TA.HandleReadyToStartGame", [this](std::string eventName) {
        atBoundary("onReadyToStart", [&] { onReadyToStart(std::move(eventName)); });
    });
}
