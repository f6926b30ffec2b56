// The host's seam to the platform on Windows (host/platform.h).
#include "host/platform.h"

#include <cstdio>
#include <filesystem>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <io.h>

namespace sim {

void* openLibrary(const std::string& path, std::string* error)
{
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module && error)
        *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<void*>(module);
}

void* findSymbol(void* library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void closeLibrary(void* library)
{
    if (library)
        FreeLibrary(static_cast<HMODULE>(library));
}

std::string programDirectory()
{
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
    return std::filesystem::path(std::wstring(path, length)).parent_path().string();
}

bool stdinIsTerminal() { return _isatty(_fileno(stdin)) != 0; }

bool makeFifo(const std::string&, std::string* error)
{
    *error = "Windows has no FIFOs in its file system";
    return false;
}

}  // namespace sim
