// The mods folder's Windows half: the running executable, the variable's
// text as a path in the code page the file APIs use, and rows' paths read as
// bytes in that code page. The choice itself is in maps/mods_folder.cpp.
#include "maps/mods_folder.h"

#include "maps/narrow_paths_windows.h"
#include "maps/text_bytes.h"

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

//-----------------------------------------------------------------------------
// The variable's text as a path; rows' paths read as bytes
//-----------------------------------------------------------------------------

namespace {

// Whether byte `at` of `text` is the second byte of a double-byte character.
// Counted back over the bytes before it that could lead one: an odd run
// makes it a second byte. Nothing leads in single-byte code pages or UTF-8.
bool secondByte(std::string_view text, std::size_t at, UINT codePage)
{
    std::size_t leads = 0;
    for (std::size_t i = at; i > 0 && IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[i - 1])); --i)
        ++leads;
    return leads % 2 != 0;
}

std::wstring wideFrom(std::string_view text, UINT codePage, DWORD flags)
{
    const int length = static_cast<int>(text.size());
    const int wideLength = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (wideLength <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), wideLength);
    return wide;
}

}  // namespace

fs::path settingPath(std::string_view setting)
{
    if (setting.empty())
        return {};
    const std::wstring wide = wideFrom(setting, fileCodePage(), MB_ERR_INVALID_CHARS);
    if (wide.empty())
        return fs::path(std::string(setting));  // not text in that code page: as the library reads it
    return fs::path(wide);
}

std::string narrowFolder(const fs::path& folder)
{
    std::string narrow;
    return toNarrow(folder.native(), narrow) ? narrow : std::string();
}

bool separatesNames(std::string_view path, std::size_t at)
{
    const char c = path[at];
    if (c == '/')
        return true;  // no double-byte code page has it as a second byte
    return c == '\\' && !secondByte(path, at, fileCodePage());
}

bool startsCharacter(std::string_view path, std::size_t at)
{
    const UINT codePage = fileCodePage();
    if (codePage == CP_UTF8)
        return !isUtf8Continuation(path[at]);
    return !secondByte(path, at, codePage);
}

std::string shownPathPiece(std::string_view piece)
{
    std::wstring wide = wideFrom(piece, fileCodePage(), 0);
    for (wchar_t& c : wide)
        if (c == L'\\')
            c = L'/';
    std::string shown;
    toUtf8(wide, shown);
    return shown;
}

bool narrowFromUtf8(std::string_view text, std::string& narrow)
{
    const std::wstring wide = wideFrom(text, CP_UTF8, MB_ERR_INVALID_CHARS);
    if (wide.empty() && !text.empty())
        return false;
    return toNarrow(wide, narrow);
}
