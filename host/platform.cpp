/*
 * Carries out the host's platform calls over Win32 or over POSIX, with _WIN32 choosing the half
 * that is compiled. A library handle travels as an opaque void* from openLibrary through
 * findSymbol to closeLibrary, so addresses found in a library must not be used once it is
 * unloaded. Failures come back as null or false.
 */
#include "host/platform.h"

#include <cstdio>
#include <filesystem>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#  include <io.h>
#else
#  include <cerrno>
#  include <cstring>
#  include <dlfcn.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

namespace sim {

#if defined(_WIN32)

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

#else

void* openLibrary(const std::string& path, std::string* error)
{
    // RTLD_NOW makes an unresolved symbol fail here instead of in a later call; RTLD_LOCAL keeps
    // the library's symbols from resolving references in libraries loaded after it.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library && error) {
        // dlerror clears its message as it returns it, so the one result is kept and tested.
        const char* why = dlerror();
        *error = why ? why : "cannot load " + path;
    }
    return library;
}

void* findSymbol(void* library, const char* name)
{
    return dlsym(library, name);
}

void closeLibrary(void* library)
{
    if (library)
        dlclose(library);
}

std::string programDirectory()
{
    std::error_code ec;
    // With `ec` passed, an unreadable link yields an empty path, and so an empty string, instead
    // of an exception.
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

bool stdinIsTerminal() { return isatty(0) != 0; }

bool makeFifo(const std::string& path, std::string* error)
{
    if (mkfifo(path.c_str(), 0644) == 0)
        return true;
    *error = std::strerror(errno);
    return false;
}

#endif

}  // namespace sim
