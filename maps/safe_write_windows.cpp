// The Windows half of the safe write: the bounded read through a handle, and
// the replacement through an exclusive temporary beside the link's final
// target, moved over it in one step. The contract is in maps/safe_write.h,
// the rules and the names in maps/safe_write.cpp.
//
// Index:
//   - Text mode, random bits
//   - Reading
//   - The target, temporaries, writing
//   - Stale temporaries
#include "maps/safe_write.h"

#include "maps/safe_write_internal.h"
#include "maps/system_words_windows.h"

#include <chrono>
#include <iterator>
#include <string>

#include <windows.h>
#include <ntsecapi.h>  // RtlGenRandom

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// Text mode, random bits
//-----------------------------------------------------------------------------

std::string textModeBytes(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::size_t textModeLength(std::string_view bytes) { return std::min(bytes.find('\x1a'), bytes.size()); }

bool systemRandomBits(std::uint64_t& bits) { return RtlGenRandom(&bits, sizeof bits) != 0; }

//-----------------------------------------------------------------------------
// Reading
//-----------------------------------------------------------------------------

namespace {

struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    Handle() = default;
    explicit Handle(HANDLE handle) : h(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }
    bool valid() const { return h != INVALID_HANDLE_VALUE; }
    void reset()
    {
        if (valid())
            CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
    }
    bool close()
    {
        const HANDLE handle = h;
        h = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A disk file, not a folder, of at most the limit; `info` describes it.
bool regularWithinLimit(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info)
{
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info))
        return false;
    const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    return !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && size <= kLargestPluginFile;
}

bool writeAll(HANDLE handle, const char* data, std::size_t size)
{
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handle, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

bool readFileBytes(const fs::path& file, std::string& bytes)
{
    bytes.clear();
    const Handle in(CreateFileW(file.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!in.valid() || !regularWithinLimit(in.h, info))
        return false;
    return readBounded(info.nFileSizeLow, bytes, [&](char* into, std::size_t room) {
        DWORD got = 0;
        if (!ReadFile(in.h, into, static_cast<DWORD>(room), &got, nullptr))
            return std::size_t{0};
        return static_cast<std::size_t>(got);
    });
}

bool fileHoldsBytes(const fs::path& file, std::string_view bytes)
{
    const Handle in(CreateFileW(file.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!in.valid() || !regularWithinLimit(in.h, info) || info.nFileSizeLow != bytes.size())
        return false;
    return holdsBounded(bytes, [&](char* into, std::size_t room) {
        DWORD got = 0;
        if (!ReadFile(in.h, into, static_cast<DWORD>(room), &got, nullptr))
            return std::size_t{0};
        return static_cast<std::size_t>(got);
    });
}

//-----------------------------------------------------------------------------
// The target, temporaries, writing
//-----------------------------------------------------------------------------

namespace {

// The path of the file a link at `file` leads to, without the "\\?\" that
// GetFinalPathNameByHandleW puts in front.
bool finalPath(HANDLE handle, fs::path& target)
{
    std::wstring buffer(512, L'\0');
    for (int round = 0; round < 2; ++round) {
        const DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return false;
        if (length < buffer.size()) {
            buffer.resize(length);
            if (buffer.rfind(L"\\\\?\\UNC\\", 0) == 0)
                buffer = L"\\" + buffer.substr(7);
            else if (buffer.rfind(L"\\\\?\\", 0) == 0 && buffer.size() >= 7 && buffer[5] == L':' &&
                     buffer.size() - 4 < MAX_PATH)  // past MAX_PATH only the long form opens
                buffer = buffer.substr(4);
            target = buffer;
            return true;
        }
        buffer.resize(length);
    }
    return false;
}

bool systemFailure(std::string* why, DWORD error) noexcept
{
    if (why == nullptr)
        return false;
    try {
        return failure(why, systemWords(error).c_str());
    } catch (...) {
        return false;  // no memory for the words: the failure stands without them
    }
}

bool rewriteInPlace(Handle& old, const std::string_view bytes, std::string* why)
{
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(old.h, zero, nullptr, FILE_BEGIN) || !writeAll(old.h, bytes.data(), bytes.size()))
        return systemFailure(why, GetLastError());
    if (!SetEndOfFile(old.h))
        return systemFailure(why, GetLastError());
    return old.close() || systemFailure(why, GetLastError());
}

// A virus scanner, an indexer or a backup holds the file for a moment
// without letting it be replaced; the file itself may still be written.
bool heldByAnother(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

// Waits between the tries of a replacing move while another holds the file:
// about twenty milliseconds in all, on the game's thread.
constexpr DWORD kMoveRetryWaits[] = {1, 3, 6, 10};

// Moves the finished temporary over the target, trying again for a moment
// while another program holds the target. 0, or the last error.
DWORD moveOver(const fs::path& temporary, const fs::path& target)
{
    // Said outright rather than left to the C++ library: not every MinGW
    // libstdc++ maps std::filesystem::rename onto a replacing move.
    for (std::size_t attempt = 0;; ++attempt) {
        if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
            return 0;
        const DWORD error = GetLastError();
        if (!heldByAnother(error) || attempt == std::size(kMoveRetryWaits))
            return error;
        Sleep(kMoveRetryWaits[attempt]);
    }
}

// The target opened again for the in-place rewrite, when it is still the
// file that was checked (`info`): what lies there now was never read otherwise.
bool reopenSame(const fs::path& target, const BY_HANDLE_FILE_INFORMATION& info, Handle& old)
{
    old.h = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION now{};
    if (!old.valid() || !GetFileInformationByHandle(old.h, &now))
        return false;
    return now.dwVolumeSerialNumber == info.dwVolumeSerialNumber && now.nFileIndexHigh == info.nFileIndexHigh &&
           now.nFileIndexLow == info.nFileIndexLow;
}

// The existing file, opened as the plain write would open it, links
// followed: a file with the read-only attribute, or one the process may not
// read and write, fails here and stays as it is. `target` becomes the file a
// link leads to. A file that does not exist at all leaves `old` invalid: the
// plain write would create it; anything else (a dangling link, a folder, no
// access) fails it.
bool openExisting(const fs::path& file, Handle& old, BY_HANDLE_FILE_INFORMATION& info, fs::path& target,
                  std::string* why)
{
    old.h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD openError = old.valid() ? 0 : GetLastError();
    target = file;
    const DWORD fileAttributes = GetFileAttributesW(file.c_str());
    if (!old.valid()) {
        if (openError != ERROR_FILE_NOT_FOUND || fileAttributes != INVALID_FILE_ATTRIBUTES)
            return systemFailure(why, openError);
        return true;
    }
    // Windows refuses to open a read-only file for writing; said outright
    // too, for an administrator, whom Wine lets through.
    if (!regularWithinLimit(old.h, info))
        return failure(why, GetFileType(old.h) == FILE_TYPE_DISK && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                                ? kTooLarge
                                : kNotRegularFile);
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        return systemFailure(why, ERROR_ACCESS_DENIED);
    // A symbolic link is written through to its target and kept. The final
    // path is asked for every file, since not every system marks a link to a
    // file as a reparse point (Wine does not); only where it cannot be had
    // must the file not be a link.
    const bool reparse = fileAttributes != INVALID_FILE_ATTRIBUTES && (fileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (!finalPath(old.h, target) && reparse)
        return systemFailure(why, GetLastError());
    return true;
}

// A new temporary beside the target, created exclusively: a name someone
// planted is stepped around, never opened. 0, or the error of the last try
// (and `temporary` empty).
DWORD createTemporary(const fs::path& target, Handle& out, fs::path& temporary)
{
    DWORD createError = 0;
    for (int attempt = 0; attempt < 16 && !out.valid(); ++attempt) {
        temporary = temporarySibling(target);
        out.h = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        createError = out.valid() ? 0 : GetLastError();
        if (!out.valid() && createError != ERROR_FILE_EXISTS && createError != ERROR_ALREADY_EXISTS)
            break;
    }
    if (!out.valid())
        temporary.clear();
    return out.valid() ? 0 : (createError != 0 ? createError : ERROR_WRITE_FAULT);
}

// Writes the bytes into the temporary, gives it the attributes to keep and
// moves it over the target: 0, or the error of the step that failed.
DWORD writeAndMove(Handle& out, const fs::path& temporary, const fs::path& target, std::string_view bytes, DWORD keep)
{
    DWORD error = 0;
    if (!writeAll(out.h, bytes.data(), bytes.size()))
        error = GetLastError();
    if (!out.close() && error == 0)
        error = GetLastError();
    if (error == 0 && keep != 0)
        SetFileAttributesW(temporary.c_str(), keep);
    return error != 0 ? error : moveOver(temporary, target);
}

}  // namespace

bool replaceFileBytes(const fs::path& file, std::string_view bytes, std::string* why)
{
    fs::path temporary;
    try {
        if (bytes.size() > kLargestPluginFile)
            return failure(why, kTooLarge);

        Handle old;
        BY_HANDLE_FILE_INFORMATION info{};
        fs::path target;
        if (!openExisting(file, old, info, target, why))
            return false;
        const bool exists = old.valid();
        // Attributes a new file would not have, which the user set on the old one.
        constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        const DWORD keep = exists ? (info.dwFileAttributes & kKept) : 0;

        Handle out;
        const DWORD createError = createTemporary(target, out, temporary);
        // A file with other names is rewritten where it is: a move would cut
        // it off from them.
        if (createError != 0 || (exists && info.nNumberOfLinks > 1)) {
            if (out.valid()) {
                out.reset();
                DeleteFileW(temporary.c_str());
            }
            temporary.clear();
            return exists ? rewriteInPlace(old, bytes, why) : systemFailure(why, createError);
        }

        // Closed before the move: Windows does not replace a file that is open.
        old.reset();
        const DWORD error = writeAndMove(out, temporary, target, bytes, keep);
        if (error == 0) {
            temporary.clear();
            sweepStaleTemporaries(target);
            return true;
        }
        DeleteFileW(temporary.c_str());
        temporary.clear();
        if (!exists || !heldByAnother(error))
            return systemFailure(why, error);
        // Still held: written in place, as the plain write would, where the
        // holder lets others write.
        if (!reopenSame(target, info, old))
            return systemFailure(why, error);
        return rewriteInPlace(old, bytes, why);
    } catch (...) {
    }
    if (!temporary.empty())
        DeleteFileW(temporary.c_str());
    return systemFailure(why, ERROR_NOT_ENOUGH_MEMORY);
}

//-----------------------------------------------------------------------------
// Stale temporaries
//-----------------------------------------------------------------------------

bool removeStaleTemporaries(const fs::path& target) noexcept
try {
    const std::wstring fileName = target.filename().wstring();
    const fs::path pattern = target.parent_path() / (fileName + L".*.tmp");
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    FILETIME nowTime;
    GetSystemTimeAsFileTime(&nowTime);
    const auto ticks = [](const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
    const std::uint64_t staleTicks = std::chrono::duration_cast<std::chrono::seconds>(kStaleAfter).count() * 10000000ull;
    const std::string narrowName = target.filename().string();
    bool done = true;
    do {
        // Names are compared in their narrow form: the plugin's own files
        // have ASCII names.
        std::string name;
        try {
            name = fs::path(found.cFileName).string();
        } catch (...) {
            continue;  // not a name the plugin makes
        }
        if (!isOwnTemporaryName(name, narrowName))
            continue;
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        if (ticks(found.ftLastWriteTime) + staleTicks > ticks(nowTime)) {
            done = false;
            continue;
        }
        DeleteFileW((target.parent_path() / found.cFileName).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return done;
} catch (...) {
    // A name the narrow form cannot hold; the save itself is done.
    return false;
}
