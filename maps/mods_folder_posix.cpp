// The mods folder's POSIX half: the running executable, and the variable's
// text as a path. The choice itself is in maps/mods_folder.cpp.
#include "maps/mods_folder.h"

#include <system_error>

namespace fs = std::filesystem;

fs::path runningExecutable()
{
    std::error_code ec;
    fs::path path = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return path;
}

fs::path settingPath(std::string_view setting) { return fs::path(std::string(setting)); }
