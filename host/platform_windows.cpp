// The host's seam to the platform on Windows (host/platform.h).
#include "host/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <io.h>

namespace sim {

// Implements the platform seam on the Win32 API. A library handle is an HMODULE passed around as
// void*, so findSymbol and closeLibrary must be given what openLibrary returned. Module and
// program paths stay wide, and pathText turns one into UTF-8 only to be shown; setReadOnly and
// createNewFile take narrow strings and use the ANSI calls. When a load, an attribute change or a
// file creation fails, the text for the caller is built from GetLastError.
void* openLibrary(const std::filesystem::path& path, std::string* error)
{
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module && error)
        *error = "cannot load " + pathText(path) + " (error " + std::to_string(GetLastError()) + ")";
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

std::filesystem::path programDirectory()
{
    // Wide, as the folder is named: a narrow form may not exist.
    std::wstring path(32768, L'\0');  // the longest path there is
    // The returned length leaves out the terminator, so the resize trims the buffer to the name
    // alone. A failure returns 0, which ends as an empty path.
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return std::filesystem::path(path).parent_path();
}

std::string pathText(const std::filesystem::path& path)
{
    // Without WC_ERR_INVALID_CHARS an unpaired surrogate becomes U+FFFD
    // instead of failing the conversion.
    const std::wstring& wide = path.native();
    if (wide.empty())
        return {};
    const int wideLength = static_cast<int>(wide.size());
    // This first call only measures. With an explicit input length no terminator is counted, so
    // the string gets exactly the bytes it needs: "é.txt" is 5 wide units and 6 bytes.
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, text.data(), length, nullptr, nullptr);
    return text;
}

bool stdinIsTerminal() { return _isatty(_fileno(stdin)) != 0; }

bool makeFifo(const std::string&, std::string* error)
{
    *error = "Windows has no FIFOs in its file system";
    return false;
}

bool setReadOnly(const std::string& path, bool readOnly, std::string* error)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // Only the read-only bit changes and the others are kept: 0x20 becomes 0x21, and 0x21 goes
    // back to 0x20.
    const DWORD changed = readOnly ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    // A failed read yields all ones, and the short circuit keeps a value derived from that from
    // being written.
    if (attributes != INVALID_FILE_ATTRIBUTES && SetFileAttributesA(path.c_str(), changed))
        return true;
    if (error)
        *error = "error " + std::to_string(GetLastError());
    return false;
}

bool createNewFile(const std::string& path, std::string* error)
{
    // CREATE_NEW makes the system check and create in one step, so an existing file is never
    // opened or truncated.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Taken at once, since later system calls may overwrite the last error.
        const DWORD code = GetLastError();
        if (error && (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)) {
            *error = std::strerror(EEXIST);  // as the POSIX host says it, for the same scripts
        } else if (error) {
            char* text = nullptr;
            // With ALLOCATE_BUFFER the system stores the address of its own buffer in `text`,
            // hence the cast of a pointer to the pointer and the LocalFree after copying.
            const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                                    FORMAT_MESSAGE_IGNORE_INSERTS,
                                                nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
            *error = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
            LocalFree(text);
            // System messages end in a period and a line break, which would split the host's
            // one-line output: "Access is denied.\r\n" becomes "Access is denied".
            while (!error->empty() && (error->back() == '\n' || error->back() == '\r' || error->back() == '.'))
                error->pop_back();
        }
        return false;
    }
    CloseHandle(file);
    return true;
}

}  // namespace sim
