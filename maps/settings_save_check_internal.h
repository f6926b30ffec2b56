// What the save check's common part (maps/settings_save_check.cpp) asks of
// each platform's half (maps/settings_save_check_posix.cpp,
// maps/settings_save_check_windows.cpp), besides stampOf. Only those three
// files include it, and the tests, for the seam.
#pragma once

#include "maps/settings_save_check.h"

#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <string_view>

// The wall clock, on the scale of FileStamp::modified.
std::int64_t clockNow();

// The clock the save reads (clockNow): a test sets it ahead to leave the
// read-back window at once, and puts it back.
extern std::int64_t (*saveCheckClock)();

// Whether the file at `file` is still the one `stamp` describes and holds
// exactly `bytes` (a settings file's few bytes), read through one open that
// cannot block.
bool holdsExactly(const std::filesystem::path& file, const FileStamp& stamp, std::string_view bytes);

// The read loop of holdsExactly, on a file already opened and checked:
// `readSome(into, room)` reads at most `room` bytes and gives how many, 0 at
// the end of the file, or -1 on an error. Compared a piece at a time, with
// no allocation, so that a path of any length in an identity line costs
// memory nothing.
template <typename ReadSome>
bool sameBytes(std::string_view bytes, ReadSome readSome)
{
    char buffer[256];
    for (;;) {
        const long long got = readSome(buffer, sizeof buffer);
        if (got < 0)
            return false;
        if (got == 0)
            return bytes.empty();
        const auto piece = static_cast<std::size_t>(got);
        if (piece > bytes.size() || bytes.substr(0, piece) != std::string_view(buffer, piece))
            return false;
        bytes.remove_prefix(piece);
    }
}
