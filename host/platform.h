// The host's one seam to the platform: loading a shared library, finding
// the running program, and telling whether input comes from a terminal.
#pragma once

#include "host/sdk_api.h"

#include <string>

namespace sim {

// Opens the library at `path`; null with a message in `error` on failure.
HOSTSDK_API void* openLibrary(const std::string& path, std::string* error);
// The address of an exported symbol, or null.
HOSTSDK_API void* findSymbol(void* library, const char* name);
HOSTSDK_API void closeLibrary(void* library);

// The folder holding the running program.
HOSTSDK_API std::string programDirectory();
// True when standard input is an interactive terminal.
HOSTSDK_API bool stdinIsTerminal();

}  // namespace sim
