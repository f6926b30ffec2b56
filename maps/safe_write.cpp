// Whole-file replacement through a temporary file and one rename, and the
// matching whole-file read.
//
// Index:
//   - Platform seam
//   - Writing
//   - Reading
#include "maps/safe_write.h"

#include <atomic>
#include <fstream>
#include <string>
#include <system_error>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <unistd.h>
#endif

namespace {

//-----------------------------------------------------------------------------
// Platform seam
//-----------------------------------------------------------------------------

unsigned long processId()
{
#if defined(_WIN32)
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

// Replaces `to` by `from` in one step, also when `to` exists.
bool renameOver(const std::filesystem::path& from, const std::filesystem::path& to)
{
#if defined(_WIN32)
    // Said outright rather than left to the C++ library: not every MinGW
    // libstdc++ maps std::filesystem::rename onto a replacing move.
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    return !ec;
#endif
}

std::atomic<unsigned long> temporaryCounter{0};

}  // namespace

//-----------------------------------------------------------------------------
// Writing
//-----------------------------------------------------------------------------

std::filesystem::path temporarySibling(const std::filesystem::path& file)
{
    std::filesystem::path name = file.filename();
    name += "." + std::to_string(processId()) + "-" + std::to_string(++temporaryCounter) + ".tmp";
    return file.parent_path() / name;
}

bool replaceFileText(const std::filesystem::path& file, std::string_view text)
{
    // No flush to the device: the settings file is rewritten every frame
    // while a map list is open, and a sync per frame would stall the game.
    // The rename alone is what keeps a killed process from leaving a torn file.
    std::filesystem::path temporary;
    try {
        temporary = temporarySibling(file);
        std::ofstream out(temporary, std::ios::out | std::ios::trunc);
        if (!out.is_open())
            return false;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();  // the last of the data reaches the file here; a full disk shows now
        if (!out.fail() && renameOver(temporary, file))
            return true;
    } catch (...) {
        // Only an allocation can throw here; treat it as any other failure.
    }
    if (!temporary.empty()) {
        std::error_code ec;
        std::filesystem::remove(temporary, ec);
    }
    return false;
}

//-----------------------------------------------------------------------------
// Reading
//-----------------------------------------------------------------------------

bool readFileBytes(const std::filesystem::path& file, std::string& bytes)
{
    bytes.clear();
    std::ifstream in(file, std::ios::in | std::ios::binary);
    if (!in.is_open())
        return false;

    // The size is only a hint: the file may change under us. One extra byte
    // lets the first read see the end without a second round.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    constexpr std::size_t kStep = std::size_t{1} << 16;
    constexpr std::uintmax_t kLargestFirstRead = std::uintmax_t{1} << 26;
    std::size_t step = (!ec && size < kLargestFirstRead) ? static_cast<std::size_t>(size) + 1 : kStep;
    std::size_t used = 0;
    for (;;) {
        bytes.resize(used + step);
        in.read(bytes.data() + used, static_cast<std::streamsize>(step));
        used += static_cast<std::size_t>(in.gcount());
        if (!in)
            break;
        step = kStep;
    }
    bytes.resize(used);
    return true;
}
