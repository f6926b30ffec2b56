// The host's one seam to the platform: loading a shared library, finding
// the running program, telling whether input comes from a terminal, and
// making a FIFO or a new file.
#pragma once

#include "host/sdk_api.h"

#include <filesystem>
#include <string>

namespace sim {

// Opens the library at `path`; null with a message in `error` on failure.
// Only a regular file is opened: a FIFO or a device at the path would make
// the system's loader wait or read forever. On Windows the path is handed
// over wide, so a folder of any name works.
PLUGINSDK_API void* openLibrary(const std::filesystem::path& path, std::string* error);
// The address of an exported symbol, or null.
PLUGINSDK_API void* findSymbol(void* library, const char* name);
PLUGINSDK_API void closeLibrary(void* library);

// The folder holding the running program, whatever its name (on Windows read
// wide: a folder outside the narrow code page has no narrow name).
PLUGINSDK_API std::filesystem::path programDirectory();
// A path as the host's lines show it, in UTF-8, for any path (a character
// with no UTF-8 form shows as U+FFFD); never throws.
PLUGINSDK_API std::string pathText(const std::filesystem::path& path);
// True when standard input is an interactive terminal.
PLUGINSDK_API bool stdinIsTerminal();

// Makes a FIFO (a named pipe in the file system) at `path`; false with a
// message where there is none to make (Windows).
PLUGINSDK_API bool makeFifo(const std::string& path, std::string* error);

// Creates an empty file at `path`, never over anything already there (a
// FIFO, a dangling link and a file alike), so it neither waits nor empties
// what someone kept. False, with the system's words in `error`, when it cannot.
PLUGINSDK_API bool createNewFile(const std::string& path, std::string* error);

// Makes the file at `path` read-only for this process, as a player's
// read-only file is to the game (POSIX: no write permission, and a process
// running as root no longer passes over permissions; Windows: the read-only
// attribute), or writable again. False, with the system's words in `error`.
PLUGINSDK_API bool setReadOnly(const std::string& path, bool readOnly, std::string* error);

}  // namespace sim
