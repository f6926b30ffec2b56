// The boundary between the host and a plugin module.
//
// A plugin module exports three symbols under plain names:
//   exports    the PluginDescriptor below, read by the host right after loading
//   getPlugin  (through exports.createEntry) creates the plugin object
//   deleteMe   (through exports.releaseEntry) releases the module's hold on it
// and derives its one object from BakkesModPlugin and PluginSettingsWindow.
// It also exports the members of BakkesModPlugin, which it defines itself.
#pragma once

#include "host/sdk_api.h"
#include "host/wrappers.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace BakkesMod::Plugin {

//-----------------------------------------------------------------------------
// Plugin base
//-----------------------------------------------------------------------------

// The host fills `cvars` and `game` after getPlugin and before onLoad; the
// plugin never assigns them. The destructor is deliberately not virtual:
// plugin objects are destroyed through the deleter of the module's shared
// pointer, as their own class.
//
// Every member here is the plugin's: each module defines and exports them
// (plugin/plugin_base.cpp), so the host's library has none of them and the
// host reaches the object only through the two virtual slots.
class BakkesModPlugin {
public:
    // Both handles empty.
    PLUGINSDK_PLUGIN_API BakkesModPlugin();
    // Member-wise; a move leaves the source's handles empty.
    PLUGINSDK_PLUGIN_API BakkesModPlugin(const BakkesModPlugin&);
    PLUGINSDK_PLUGIN_API BakkesModPlugin(BakkesModPlugin&&) noexcept;
    PLUGINSDK_PLUGIN_API BakkesModPlugin& operator=(const BakkesModPlugin&);
    PLUGINSDK_PLUGIN_API BakkesModPlugin& operator=(BakkesModPlugin&&) noexcept;
    // Releases `game`, then `cvars`.
    PLUGINSDK_PLUGIN_API ~BakkesModPlugin();

    // Called by the host once the handles are filled. Does nothing here.
    PLUGINSDK_PLUGIN_API virtual void onLoad();
    // Called by the host before it releases the plugin. Does nothing here.
    PLUGINSDK_PLUGIN_API virtual void onUnload();

    std::shared_ptr<CVarManagerWrapper> cvars;
    std::shared_ptr<GameWrapper> game;
};

//-----------------------------------------------------------------------------
// Settings window
//-----------------------------------------------------------------------------

// An interface and nothing more: no data, and nothing of it in the host's
// library.
class PluginSettingsWindow {
public:
    virtual ~PluginSettingsWindow() = default;
    // Called by the host once per frame while it shows the plugin's settings,
    // inside the host's settings window, after attachImGuiContext.
    virtual void drawSettingsPage() = 0;
    // The title of the plugin's settings; the caller owns the string.
    virtual std::string pluginName() = 0;
    // The host hands over its Dear ImGui context (its address) before any drawing.
    virtual void attachImGuiContext(std::uintptr_t context) = 0;
};

//-----------------------------------------------------------------------------
// Exported record
//-----------------------------------------------------------------------------

using CreateEntry = std::shared_ptr<BakkesModPlugin>* (*)();
using ReleaseEntry = void (*)();

inline constexpr std::uint64_t kInterfaceRevision = 95;
inline constexpr std::uint64_t kKindPlugin = 1;

// Eight 8-byte slots, fixed when the module is built. Texts are 8-bit and
// zero-terminated, and owned by the module.
struct PluginDescriptor {
    std::uint64_t interfaceRevision;  // 95
    const char* sourcePath;           // the plugin's main source file, as the build saw it
    const char* classText;            // the plugin's class name
    const char* titleText;            // the plugin's title
    const char* versionText;          // "major.minor.patch.build"
    std::uint64_t kindCode;           // 1: a plugin
    CreateEntry createEntry;          // getPlugin
    ReleaseEntry releaseEntry;        // deleteMe
};

static_assert(sizeof(void*) == 8, "the record is laid out for 64-bit processes");
static_assert(sizeof(PluginDescriptor) == 64);
static_assert(offsetof(PluginDescriptor, interfaceRevision) == 0);
static_assert(offsetof(PluginDescriptor, sourcePath) == 8);
static_assert(offsetof(PluginDescriptor, classText) == 16);
static_assert(offsetof(PluginDescriptor, titleText) == 24);
static_assert(offsetof(PluginDescriptor, versionText) == 32);
static_assert(offsetof(PluginDescriptor, kindCode) == 40);
static_assert(offsetof(PluginDescriptor, createEntry) == 48);
static_assert(offsetof(PluginDescriptor, releaseEntry) == 56);

}  // namespace BakkesMod::Plugin
