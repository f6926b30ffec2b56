// What the common part of the safe write (maps/safe_write.cpp) and each
// platform's half (maps/safe_write_posix.cpp, maps/safe_write_windows.cpp)
// share. Only those three files include it, and the tests, for the seams.
#pragma once

#include "maps/safe_write.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A leftover temporary younger than this may belong to a save still running
// in another process on the same file; it is left for a later save.
inline constexpr auto kStaleAfter = std::chrono::seconds(60);

// Why a save refuses a target, in the words replaceFileBytes reports.
inline constexpr const char* kNotRegularFile = "not a regular file";
inline constexpr const char* kTooLarge = "larger than 64 MiB";

//-- Seams for the tests: plain pointers a test may point elsewhere for a while ---

// The random bits of each temporary name (the system's generator).
extern std::uint64_t (*temporaryNameBits)();

#if !defined(_WIN32)
// The rename of a finished temporary over its target (::rename), in the POSIX
// half: a test that may not mount anything refuses it with an errno of its choice.
extern int (*renameTemporary)(const char* from, const char* to);
#endif

//-- Each platform's half ------------------------------------------------------

// Fills `bits` from the system's own generator; false where it is out of reach.
bool systemRandomBits(std::uint64_t& bits);

// Removes the file's own leftover temporaries that are old enough; true when
// none is left to look at again.
bool removeStaleTemporaries(const std::filesystem::path& target) noexcept;

//-- The common part -----------------------------------------------------------

// Why the save failed, for a caller that asks: `reason` into `why` when it is
// not null. Always false, to be returned.
bool failure(std::string* why, const char* reason) noexcept;

// Called after every successful replacement: removes the file's stale
// temporaries, listing its folder only as often as that is needed.
void sweepStaleTemporaries(const std::filesystem::path& target) noexcept;

// The read loop of fileHoldsBytes, on a file already opened and found to be a
// regular file of bytes.size() bytes: each slice read is compared with its
// place in `bytes`, and the file must end where they do.
template <typename ReadSome>
bool holdsBounded(std::string_view bytes, ReadSome readSome)
{
    try {
        std::vector<char> slice(std::size_t{1} << 16);
        std::size_t at = 0;
        for (;;) {
            const std::size_t got = readSome(slice.data(), slice.size());
            if (got == 0)
                return at == bytes.size();
            if (got > bytes.size() - at || std::memcmp(slice.data(), bytes.data() + at, got) != 0)
                return false;
            at += got;
        }
    } catch (...) {
        return false;  // no memory for the slice
    }
}

// The read loop of readFileBytes, on a file already opened and found to be a
// regular file of `size` bytes within the limit. `readSome(into, room)` reads
// at most `room` bytes into `into` and gives how many it read: 0 at the end
// of the file or on an error.
template <typename ReadSome>
bool readBounded(std::uintmax_t size, std::string& bytes, ReadSome readSome)
{
    try {
        // The size is only a hint: the file may change under us. One extra
        // byte lets the first read see the end without a second round.
        constexpr std::size_t kStep = std::size_t{1} << 16;
        std::size_t step = static_cast<std::size_t>(size) + 1;
        std::size_t used = 0;
        for (;;) {
            bytes.resize(used + step);
            const std::size_t got = readSome(bytes.data() + used, step);
            if (got == 0)
                break;
            used += got;
            if (used > kLargestPluginFile) {  // it grew past the limit while we read
                bytes.clear();
                return false;
            }
            step = std::min<std::size_t>(kStep, kLargestPluginFile + 1 - used);
        }
        bytes.resize(used);
        return true;
    } catch (...) {
        // Out of memory: the file counts as not read.
        std::string().swap(bytes);
        return false;
    }
}
