// The host's seam to the platform on POSIX (host/platform.h).
#include "host/platform.h"

#include <cstdio>
#include <filesystem>

#include <cerrno>
#include <cstring>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

void* openLibrary(const std::string& path, std::string* error)
{
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library && error) {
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

}  // namespace sim
