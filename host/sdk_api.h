// Export macro of the host SDK library (hostsdk). Everything a plugin calls in
// the host goes through a symbol marked HOSTSDK_API.
#pragma once

#if defined(_WIN32)
#  if defined(HOSTSDK_BUILDING)
#    define HOSTSDK_API __declspec(dllexport)
#  else
#    define HOSTSDK_API __declspec(dllimport)
#  endif
#else
#  define HOSTSDK_API __attribute__((visibility("default")))
#endif
