// The plugin object.
#pragma once

#include "host/plugin.h"
#include "maps/settings_save_check.h"
#include "maps/training_file.h"
#include "maps/workshop_scan.h"
#include "plugin/settings_page_state.h"

#include <cstdint>
#include <filesystem>
#include <string>

// The name the host shows for the plugin.
inline constexpr char kPluginName[] = "Kestrune";

// The console variables the plugin registers, as users type them.
inline constexpr const char* kEnabledVar = "kestrune_enabled";
inline constexpr const char* kStayInLobbyVar = "kestrune_stay_in_lobby";
inline constexpr const char* kRotateVar = "kestrune_rotate";
inline constexpr const char* kTrainingMapsVar = "kr_training_maps";
inline constexpr const char* kModsFolderVar = "kestrune_mods_folder";

// The settings-window half of the plugin: its name, and the Dear ImGui
// context it draws on.
class SettingsWindowBase : public BakkesMod::Plugin::PluginSettingsWindow {
public:
    std::string pluginName() override;
    void attachImGuiContext(std::uintptr_t context) override;
};

// The one plugin object. Its fields are plain values shared by the host's
// calls into it; all of them run on the host's threads, none on one of ours.
class Kestrune : public BakkesMod::Plugin::BakkesModPlugin, public SettingsWindowBase {
public:
    ~Kestrune() override;

    //-- Lifecycle (plugin/Kestrune.cpp) ---------------------------------------
    // Called by the host after it has filled `cvars` and `game`.
    void onLoad() override;
    // Called by the host before it releases the object.
    void onUnload() override;
    // Registers the game-event hooks; the last step of onLoad.
    void LoadHooks();

    //-- Match flow (flow/) ----------------------------------------------------
    // Hook: the game ended a match.
    void onMatchEnded(std::string eventName);
    // Hook: the HUD announced a stat; `params` is the function's parameter block.
    void onStatTickerMessage(void* params);
    // Hook: the HUD prepares the start of the next match.
    void onReadyToStart(std::string eventName);
    // After a match that loaded the chosen maps: each chosen type with rows
    // selects its next row, and the settings are saved.
    void moveToNextMaps();

    //-- Workshop maps (plugin/Kestrune.cpp) -----------------------------------
    // Scans the mods folder chosen now (`setting` is "kestrune_mods_folder")
    // into workshopMaps, and logs what it met besides maps. A setting too
    // long for a path is not scanned: the list is empty. A scan that throws
    // changes nothing. With
    // `keepSelection` the selected map stays selected when the scan finds it
    // again, by its path below the mods folder. True when workshopIndex changed.
    bool scanWorkshop(const std::string& setting, bool keepSelection);
    // Scans again the mods folder "kestrune_mods_folder" names now, the
    // selected map kept, and saves the settings when its index moved.
    void rescanWorkshop();

    //-- Settings file (plugin/settings.cpp) -----------------------------------
    // Reads the settings file, after both lists, and resolves both choices
    // by what they are; writes the file back when its identity lines are
    // missing or stale or an index moved, but only a file read cleanly:
    // any other is kept as it is until a choice changes
    // (settingsOnDisk.kept).
    void loadSettings();
    // Writes the fields and the identities, in one write. A failure is kept
    // for the page (settingsOnDisk.failure) and logged once per run of failures.
    void saveSettings();
    // The open list's save, made every frame: while the values are those last
    // saved it looks at the file only a few times a second.
    void saveSettingsEachFrame();

    //-- Chosen maps by identity (plugin/choices.cpp) --------------------------
    // Follow the chosen row by its identity after its list changed. True when
    // the index moved (the caller saves the settings).
    bool resolveTrainingChoice();
    bool resolveWorkshopChoice();
    // The player picked the row at the index (or renamed it): it is the
    // choice from now on, by its identity and, for a pack, its name.
    void chooseTrainingRow();
    void chooseWorkshopRow();
    // Whether, after the training list was read again and changed, the
    // chosen pack is beyond doubt the one the page showed as `shown`: the
    // rule found it, and no other row could be it (maps/choice_rule.h,
    // rowsChosenAmong). A pack renamed by hand is still it, by its code.
    bool trainingChoiceBeyondDoubt(const MapChoice& shown) const;
    // Reads the training file at load.
    void loadTrainingList();
    // Before the page rewrites the training file: reads it again, always, and
    // when it holds other rows than the list, takes them and follows the
    // chosen pack into them (`changedOnDisk`, when given, says so). False
    // when it is there but cannot be read, is not plain text
    // (trainingNotPlainText), or is the settings file too (a link; then
    // `settingsFileToo`): then it must not be written.
    bool refreshTrainingList(bool* changedOnDisk = nullptr, bool* settingsFileToo = nullptr);
    // Rewrites the training file whole with `rows` (the store of the list's
    // edits, maps/map_choice.h). False, with `why` in the system's words and
    // the file as it was, when it cannot be written.
    bool saveTrainingList(const MapList& rows, std::string& why);

    //-- Settings page (ui/) ---------------------------------------------------
    // Called by the host once per frame inside its settings window.
    void drawSettingsPage() override;

private:
    // onLoad's and drawSettingsPage's work, each run inside its catch
    // (plugin/boundary.h).
    void load();
    void drawPage();

public:
    //-- State -----------------------------------------------------------------
    bool enabled = false;             // master switch, mirrors "kestrune_enabled"
    std::int32_t freeplayIndex = 0;   // selected row of freeplayMaps
    std::int32_t trainingIndex = 0;   // selected row of trainingMaps
    std::int32_t workshopIndex = 0;   // selected row of workshopMaps
    bool playerWon = false;           // the local player won the current match
    bool stayInLobbyOnWin = false;    // "Win = Stay in Lobby"
    bool loadTraining = false;        // map type Training chosen
    bool loadWorkshop = false;        // map type Workshop chosen
    bool loadFreeplay = false;        // map type Freeplay chosen
    bool requeue = false;             // queue again after the map is loaded
    bool nextMapEachMatch = false;    // "Next Map Each Match", mirrors "kestrune_rotate"

    // What the chosen pack and map are (see maps/settings_file.h); empty when
    // nothing identifies them and the index alone counts.
    std::string trainingChoice;
    std::string workshopChoice;
    // The chosen pack's name, known from the pick or the last resolution,
    // and kept in the settings file beside its code: of two rows with the
    // chosen code, the one with this name is the choice (maps/choice_rule.h).
    std::string trainingChoiceName;
    bool trainingMissing = false;     // the chosen pack is in no row: none is loaded
    bool trainingNotPlainText = false;  // the training file, when last read, was UTF-16 or the like
    bool workshopMissing = false;     // the chosen map is in no row: none is loaded

    //-- The last scan ---------------------------------------------------------
    std::filesystem::path workshopRoot;  // the folder it walked
    std::string workshopFolder;          // the same, as shown
    WorkshopScanResult workshopScan;     // what it met besides maps: the limit, an unreadable folder

    //-- What the plugin last saw of its files ---------------------------------
    // Each belongs to this object: a plugin loaded afresh knows nothing of
    // them yet, and looks.
    SettingsOnDisk settingsOnDisk;  // what the saves last wrote (maps/settings_save_check.h)
    // The training file is read again before every write, whatever its stamp
    // says. What it held when the plugin last read or wrote it is kept with
    // the change of trainingMaps that made the list those bytes: while that
    // is the list's last change, the read is one comparison with them.
    struct TrainingOnDisk {
        std::string bytes;
        std::uint64_t change = 0;  // 0: nothing known
    } trainingOnDisk;

    //-- The page's own state between frames (plugin/settings_page_state.h) ----
    SettingsPage settingsPage;
};
