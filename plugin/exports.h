// What the module exports to the host, under plain names. Nothing else
// leaves the module.
#pragma once

#include "host/plugin.h"

#include <memory>

#if defined(_WIN32)
#  define KESTRUNE_EXPORT __declspec(dllexport)
#else
#  define KESTRUNE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// Called by the host right after loading the module, and again whenever it
// wants the plugin. Creates the one plugin object on the first call (or the
// first after deleteMe) and returns the module's own shared pointer to it;
// the module keeps ownership of the pointer, the host copies it.
KESTRUNE_EXPORT std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>* getPlugin();

// Called by the host once it is done with the plugin, after onUnload. Drops
// the module's reference; the object goes when the host drops its last copy.
KESTRUNE_EXPORT void deleteMe();

// Read by the host right after loading the module. Constant.
KESTRUNE_EXPORT extern const BakkesMod::Plugin::PluginDescriptor exports;

}
