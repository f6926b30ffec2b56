// Export macros of the host SDK library (pluginsdk) and of a plugin module.
//
// PLUGINSDK_API: everything a plugin calls in the host goes through a symbol
// marked so, defined in the host's library.
//
// PLUGINSDK_PLUGIN_API: the members of the plugin base class, which each
// plugin module defines itself and exports (plugin/plugin_base.cpp). The
// host calls none of them by name, only the base's virtual slots. A plugin's
// own sources define PLUGINSDK_PLUGIN; everywhere else the mark is empty.
#pragma once

#if defined(_WIN32)
#  if defined(PLUGINSDK_BUILDING)
#    define PLUGINSDK_API __declspec(dllexport)
#  else
#    define PLUGINSDK_API __declspec(dllimport)
#  endif
#else
#  define PLUGINSDK_API __attribute__((visibility("default")))
#endif

#if !defined(PLUGINSDK_PLUGIN)
#  define PLUGINSDK_PLUGIN_API
#elif defined(_WIN32)
#  define PLUGINSDK_PLUGIN_API __declspec(dllexport)
#else
#  define PLUGINSDK_PLUGIN_API __attribute__((visibility("default")))
#endif
