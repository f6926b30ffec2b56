// The fuzzers' one real file: each input is written to it, so that the whole
// load path (open, type and size checks, read, parse) and the save after it
// run as in the plugin, on a real file system.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace fuzz_support {

// A private folder for this process, made on first use and removed at exit.
inline const std::filesystem::path& scratchFolder()
{
    static const std::filesystem::path folder = [] {
        std::string name = (std::filesystem::temp_directory_path() / "kestrune-fuzz-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr)
            std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchFolder(), ec);
        });
        return std::filesystem::path(name);
    }();
    return folder;
}

// Writes `bytes` to `name` in the scratch folder. With `throughLink`, the
// path handed back is a symbolic link to that file, as a user might keep
// the plugin's files elsewhere.
inline std::filesystem::path realFile(const char* name, std::string_view bytes, bool throughLink)
{
    const std::filesystem::path file = scratchFolder() / name;
    const std::filesystem::path link = scratchFolder() / (std::string(name) + ".link");
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::filesystem::remove(link, ec);
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!throughLink)
        return file;
    std::filesystem::create_symlink(file.filename(), link, ec);
    if (ec)
        std::abort();
    return link;
}

// Only the file and its link: a save leaves no temporary behind.
inline bool onlyTheFile()
{
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratchFolder()))
        ++entries;
    return entries <= 2;
}

}  // namespace fuzz_support
