// The mods folder's Windows half: the running executable, and the
// variable's text as a path in the code page the file APIs use. The choice
// itself is in maps/mods_folder.cpp.
#include "maps/mods_folder.h"

#include <vector>

#include <windows.h>

namespace fs = std::filesystem;

fs::path runningExecutable()
{
    // The call cuts a path that does not fit and says so only by filling the
    // buffer: grow until it fits. Long paths can reach 32767 characters.
    std::vector<wchar_t> buffer(MAX_PATH);
    while (buffer.size() <= 32768) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0)
            return {};
        if (length < size)
            return fs::path(std::wstring(buffer.data(), length));
        buffer.resize(buffer.size() * 2);
    }
    return {};
}

fs::path settingPath(std::string_view setting)
{
    if (setting.empty())
        return {};
    const UINT codePage = AreFileApisANSI() ? GetACP() : GetOEMCP();
    const int narrowLength = static_cast<int>(setting.size());
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, setting.data(),
                                           narrowLength, nullptr, 0);
    if (length <= 0)
        return fs::path(std::string(setting));  // not text in that code page: as the library reads it
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, setting.data(), narrowLength, wide.data(),
                        length);
    return fs::path(wide);
}
