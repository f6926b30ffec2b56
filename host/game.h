// The simulated host: console variables, console commands, game-event hooks,
// a few game objects, and the loading of one plugin module. It stands in for
// the real mod host so that the plugin can be built, run and tested anywhere.
//
// Index:
//   - Host: output, console, hooks, game objects, plugin lifecycle
//
// All output goes through one printer as whole lines:
//   "log: TEXT"   a line the plugin wrote to the console log
//   "cmd: TEXT"   a console command the plugin issued, verbatim
//   "host: TEXT"  what the host itself says
#pragma once

#include "host/plugin.h"
#include "host/sdk_api.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sim {

struct CVarState {
    Host* host = nullptr;
    std::string name;
    std::string defaultValue;
    std::string description;
    std::string value;
    bool hasMin = false, hasMax = false;
    float min = 0.0f, max = 0.0f;
    struct Callback {
        int owner;
        std::function<void(std::string, CVarWrapper)> fn;
    };
    std::vector<Callback> callbacks;
};

// Game objects live at real addresses, so that a plugin can be handed a
// parameter block of raw addresses; wrappers resolve an address through the
// host's table of live objects and never read memory the host does not know.
struct Player {
    std::string name;
    std::uint64_t uid;
};
struct Controller {
    Player* pri;
};
struct StatEvent {
    std::string name;
};
struct Server {
    int matchNumber;
};

// Names of the game functions the simulated game runs.
inline constexpr const char* kMatchEnded = "Function TAGame.GameEvent_Soccar_TA.EventMatchEnded";
inline constexpr const char* kStatTicker = "Function TAGame.GFxHUD_TA.HandleStatTickerMessage";
inline constexpr const char* kReadyToStart = "Function TAGame.GFxHUD_Soccar_TA.HandleReadyToStartGame";

class PLUGINSDK_API Host {
public:
    using Printer = std::function<void(const std::string& line)>;

    explicit Host(Printer printer);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The one host of this process (null when there is none).
    static Host* current();

    //-- Output ----------------------------------------------------------------
    void print(const std::string& line);
    void say(const std::string& text) { print("host: " + text); }

    //-- Console ---------------------------------------------------------------
    CVarWrapper registerCvar(int owner, std::string name, std::string defaultValue,
                             std::string description, bool hasMin, float min, bool hasMax,
                             float max);
    CVarWrapper findCvar(const std::string& name, int owner = 0);
    // Sets a variable's value (clamped into its bounds when they are used) and
    // fires its value-changed callbacks when the value changed.
    void setCvar(const std::shared_ptr<CVarState>& cvar, std::string value);
    // Runs console text: commands split at ';' outside double quotes, the first
    // word of each naming it. Text a plugin issued is echoed as "cmd: TEXT"
    // first. Returns false, with a message, when a command is unknown or wrong.
    bool execute(const std::string& text, bool fromPlugin, std::string* error = nullptr);

    //-- Hooks -----------------------------------------------------------------
    void addHook(int owner, std::string functionName, std::function<void(std::string)> fn);
    void addHookWithCallerPost(int owner, std::string functionName,
                               std::function<void(std::uintptr_t, void*, std::string)> fn);
    // The game runs a function: every hook on that name fires, in the order the
    // hooks were added. The stat ticker is run through announceStat instead.
    void runFunction(const std::string& functionName);
    // The HUD announces stat `event` for `player` ("local" is the local player;
    // any other name is another player, created on first use).
    void announceStat(const std::string& event, const std::string& player);
    // Whether the local player's controller exists.
    void setLocalPlayerPresent(bool present);

    //-- Game objects ----------------------------------------------------------
    Player* findPlayer(std::uintptr_t address) const;
    Controller* findController(std::uintptr_t address) const;
    StatEvent* findStatEvent(std::uintptr_t address) const;
    Server* findServer(std::uintptr_t address) const;
    std::uintptr_t localControllerAddress() const;

    //-- Plugin lifecycle --------------------------------------------------------
    // Loads a plugin module as the game's host would: open it, check its
    // record, create the object, fill its handles, call onLoad.
    bool loadPlugin(const std::filesystem::path& path, std::string* error);
    // onUnload, drop the plugin's hooks and callbacks, the release entry, then
    // close the module. Nothing happens when no plugin is loaded.
    void unloadPlugin();
    bool pluginLoaded() const { return module_ != nullptr; }
    const std::filesystem::path& pluginPath() const { return pluginPath_; }
    // The loaded plugin's settings window, or null.
    BakkesMod::Plugin::PluginSettingsWindow* settingsWindow() const { return settings_; }
    // Drops every hook and value-changed callback registered by `owner`.
    void dropOwner(int owner);

private:
    struct Hook {
        int owner;
        std::function<void(std::string)> plain;
        std::function<void(std::uintptr_t, void*, std::string)> withCaller;
    };
    bool runCommand(const std::vector<std::string>& words, std::string* error);
    Player* namedPlayer(const std::string& name);

    Printer printer_;
    std::map<std::string, std::shared_ptr<CVarState>> cvars_;
    std::map<std::string, std::vector<Hook>> hooks_;

    std::vector<std::unique_ptr<Player>> players_;
    std::unique_ptr<Controller> localController_;
    bool localPresent_ = true;
    std::map<std::string, std::unique_ptr<StatEvent>> statEvents_;
    std::unique_ptr<Server> server_;

    void* module_ = nullptr;
    std::filesystem::path pluginPath_;
    int owner_ = 0;
    int nextOwner_ = 1;
    const BakkesMod::Plugin::PluginDescriptor* descriptor_ = nullptr;
    std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> plugin_;
    BakkesMod::Plugin::PluginSettingsWindow* settings_ = nullptr;
};

}  // namespace sim
