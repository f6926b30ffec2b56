// The host's one seam to the platform: loading a shared library, finding
// the running program, telling whether input comes from a terminal, and
// making a FIFO.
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

// Makes a FIFO (a named pipe in the file system) at `path`; false with a
// message where there is none to make (Windows).
HOSTSDK_API bool makeFifo(const std::string& path, std::string* error);

}  // namespace sim
