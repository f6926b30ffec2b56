// The mods folder's POSIX half: the running executable, the variable's text
// as a path, and rows' paths read as bytes: a path's bytes are its own
// narrow form, '/' alone separates names, and the page shows the bytes as
// they are. The choice itself is in maps/mods_folder.cpp.
#include "maps/mods_folder.h"
#include "maps/text_bytes.h"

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

std::string narrowFolder(const fs::path& folder) { return folder.native(); }

bool separatesNames(std::string_view path, std::size_t at) { return path[at] == '/'; }

bool startsCharacter(std::string_view path, std::size_t at)
{
    return !isUtf8Continuation(path[at]);
}

std::string shownPathPiece(std::string_view piece) { return std::string(piece); }

bool narrowFromUtf8(std::string_view text, std::string& narrow)
{
    narrow.assign(text);
    return true;
}
