// The host's seam to the platform on POSIX (host/platform.h).
#include "host/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

void* openLibrary(const std::string& path, std::string* error)
{
    // The type first: the loader would open a FIFO and wait for a writer.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (error)
            *error = path + ": not a regular file";
        return nullptr;
    }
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

bool createNewFile(const std::string& path, std::string* error)
{
    // Exclusive: whatever is at the name, a link included, is left alone.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0 || ::close(fd) != 0) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace sim
