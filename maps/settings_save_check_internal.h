// What the save check's common part (maps/settings_save_check.cpp) asks of
// each platform's half (maps/settings_save_check_posix.cpp,
// maps/settings_save_check_windows.cpp), besides stampOf. Only those three
// files include it, and the tests, for the seam.
#pragma once

#include "maps/settings_save_check.h"

#include <cstdint>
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
