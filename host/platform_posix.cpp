// The host's seam to the platform on POSIX (host/platform.h).
#include "host/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <dlfcn.h>
#include <fcntl.h>
#if defined(__linux__)
#  include <linux/capability.h>
#  include <sys/syscall.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

void* openLibrary(const std::filesystem::path& path, std::string* error)
{
    // The type first: the loader would open a FIFO and wait for a writer.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (error)
            *error = path.native() + ": not a regular file";
        return nullptr;
    }
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library && error) {
        const char* why = dlerror();
        *error = why ? why : "cannot load " + path.native();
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

std::filesystem::path programDirectory()
{
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

// Names are bytes here: shown as they are.
std::string pathText(const std::filesystem::path& path) { return path.native(); }

bool stdinIsTerminal() { return isatty(0) != 0; }

namespace {

// A process running as root writes a file whatever its permissions say.
// Dropping that power (CAP_DAC_OVERRIDE) from the effective set makes the
// permissions bind it as they bind a player's game, for the rest of the
// session; reading (CAP_DAC_READ_SEARCH) is left as it was.
bool honourPermissions(std::string* error)
{
#if defined(__linux__)
    if (geteuid() != 0)
        return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0 ||
        (data[0].effective &= ~(1u << CAP_DAC_OVERRIDE), syscall(SYS_capset, &header, data) != 0)) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
#endif
    (void)error;
    return true;
}

}  // namespace

bool setReadOnly(const std::string& path, bool readOnly, std::string* error)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    const mode_t mode = readOnly ? (st.st_mode & 07777 & ~mode_t{0222}) : ((st.st_mode & 07777) | S_IWUSR);
    if (::chmod(path.c_str(), mode) != 0) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    return !readOnly || honourPermissions(error);
}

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
