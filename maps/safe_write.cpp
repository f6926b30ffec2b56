// Whole-file replacement through an exclusive temporary file and one rename,
// and the matching bounded whole-file read: the part both platforms share.
//
// Index:
//   - Names, text
//   - Stale temporaries
//
// Each platform's half (reading, the target, temporaries, writing, stale
// temporaries) is in maps/safe_write_posix.cpp and maps/safe_write_windows.cpp;
// what the halves share with this file, in maps/safe_write_internal.h.
//
// The rule throughout: a save does no more than the plain truncating write
// `ofstream(file)` could have done. Where that write would have failed (a file
// the process may not write, a read-only file, a folder), the save fails and
// leaves things as they are; where it would have written through a link, the
// save writes to the link's target and keeps the link. It also never replaces
// a file the reader refused (not a regular file, or too large), since what the
// user had there was never loaded and would be lost.
#include "maps/safe_write.h"

#include "maps/safe_write_internal.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <random>
#include <set>
#include <string>

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// Names, text
//-----------------------------------------------------------------------------

namespace {

constexpr std::string_view kTemporaryMark = ".~kr";
constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::size_t kRandomDigits = 16;

std::uint64_t randomBits()
{
    std::uint64_t bits = 0;
    if (systemRandomBits(bits))
        return bits;
    // Only when the system's generator is out of reach: still not guessable
    // from the process id and a counter alone.
    static std::atomic<std::uint64_t> counter{0};
    std::random_device device;
    bits = (std::uint64_t{device()} << 32) ^ device();
    bits ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return bits ^ (++counter * 0x9E3779B97F4A7C15ull);
}

std::string temporaryName(const std::string& fileName)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::uint64_t bits = temporaryNameBits();
    std::string name = fileName;
    name += kTemporaryMark;
    for (std::size_t i = 0; i < kRandomDigits; ++i, bits >>= 4)
        name += kHex[bits & 15];
    name += kTemporaryEnd;
    return name;
}

bool allOf(std::string_view text, bool (*accept)(char))
{
    for (const char c : text)
        if (!accept(c))
            return false;
    return !text.empty();
}

}  // namespace

bool failure(std::string* why, const char* reason) noexcept
{
    try {
        if (why != nullptr)
            *why = reason;
    } catch (...) {
        // No memory for the words: the failure stands without them.
    }
    return false;
}

std::uint64_t (*temporaryNameBits)() = randomBits;

bool replaceFileText(const fs::path& file, std::string_view text, std::string* why)
{
    try {
        return replaceFileBytes(file, textModeBytes(text), why);
    } catch (...) {
        return failure(why, std::strerror(ENOMEM));  // no memory for the text-mode copy
    }
}

fs::path temporarySibling(const fs::path& file)
{
    return file.parent_path() / temporaryName(file.filename().string());
}

bool isOwnTemporaryName(std::string_view name, std::string_view fileName)
{
    if (name.size() <= fileName.size() || name.substr(0, fileName.size()) != fileName)
        return false;
    std::string_view rest = name.substr(fileName.size());
    if (rest.size() < kTemporaryEnd.size() || rest.substr(rest.size() - kTemporaryEnd.size()) != kTemporaryEnd)
        return false;
    rest.remove_suffix(kTemporaryEnd.size());
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (rest.substr(0, kTemporaryMark.size()) == kTemporaryMark)
        return rest.size() == kTemporaryMark.size() + kRandomDigits &&
               allOf(rest.substr(kTemporaryMark.size()), hex);
    // Earlier versions: ".<process id>-<counter>".
    if (rest.empty() || rest[0] != '.')
        return false;
    rest.remove_prefix(1);
    const std::size_t dash = rest.find('-');
    return dash != rest.npos && allOf(rest.substr(0, dash), digit) && allOf(rest.substr(dash + 1), digit);
}

//-----------------------------------------------------------------------------
// Stale temporaries
//-----------------------------------------------------------------------------

// Leftover temporaries come from saves that died with their process, so one
// sweep per file in this process finds them all, and a save that changes the
// file often does not list its folder every time. Only a leftover too young
// to tell from a save running elsewhere makes a later save look again.
void sweepStaleTemporaries(const fs::path& target) noexcept
try {
    // Remembered by the full path: the same relative name in another working
    // directory is another file, with leftovers of its own.
    static std::set<fs::path> swept;
    const fs::path file = fs::absolute(target);
    if (swept.count(file) != 0)
        return;
    if (removeStaleTemporaries(target))
        swept.insert(file);
} catch (...) {
    // Only the memory of the sweep can fail; the next save sweeps again.
}
