// Export macro of the host SDK library (pluginsdk). Everything a plugin calls in
// the host goes through a symbol marked PLUGINSDK_API.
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
