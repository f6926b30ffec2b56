// Module-wide state and the exported entry points.
//
// The module-wide objects are defined in this one file so that they are
// created in the order they are listed (and destroyed in reverse): the three
// lists, then the plugin pointer, then the console handle.
#include "plugin/exports.h"

#include "maps/catalogue.h"
#include "maps/map_choice.h"
#include "plugin/Kestrune.h"
#include "plugin/boundary.h"
#include "plugin/log.h"

//-----------------------------------------------------------------------------
// Module-wide state
//-----------------------------------------------------------------------------

MapList freeplayMaps = makeFreeplayMaps();
MapList trainingMaps;
MapList workshopMaps;
static std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> pluginInstance;
std::shared_ptr<CVarManagerWrapper> moduleCvars;

//-----------------------------------------------------------------------------
// Entry points
//-----------------------------------------------------------------------------

extern "C" {

std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>* getPlugin()
{
    // Out of memory the pointer stays empty: the host finds no plugin.
    atBoundary("getPlugin", [] {
        if (!pluginInstance) {
            // The base's destructor is not virtual: the deleter must destroy a Kestrune.
            pluginInstance = std::shared_ptr<Kestrune>(new Kestrune(), [](Kestrune* p) { delete p; });
        }
    });
    return &pluginInstance;
}

void deleteMe()
{
    atBoundary("deleteMe", [] {
        if (!pluginInstance)
            return;
        // Empty the module's pointer first, then give up its reference.
        auto reference = std::move(pluginInstance);
        pluginInstance.reset();
        reference.reset();
    });
}

const BakkesMod::Plugin::PluginDescriptor exports = {
    BakkesMod::Plugin::kInterfaceRevision,
    KESTRUNE_MAIN_SOURCE,
    kPluginName,  // class
    kPluginName,  // title: the same text
    KESTRUNE_VERSION,
    BakkesMod::Plugin::kKindPlugin,
    &getPlugin,
    &deleteMe,
};

}
