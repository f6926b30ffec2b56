// Fuzzes the training-pack reader against a reference built on std::getline
// (after the byte-order mark and the carriage returns are made line feeds),
// through the whole load path from a real file (every other input reached
// through a symbolic link), and checks that the rows it gives save through
// that path, leave the link a link, and read back unchanged.
#include "maps/training_file.h"

#include "tests/fuzz/scratch_file.h"

#include <filesystem>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

// The module's lists: loadTrainingMaps rebuilds the training list through
// its edits (maps/map_lists.cpp), which know the workshop list too.
MapList trainingMaps;
MapList workshopMaps;

namespace {

MapList reference(std::string text)
{
    // Notepad's byte-order mark is skipped, once.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    // CR LF, then a carriage return alone, as a line feed.
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        lines += text[i] == '\r' ? '\n' : text[i];
    }
    MapList rows;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        const std::size_t comma = line.find(',');
        if (comma != std::string::npos)
            rows.push_back({line.substr(0, comma), line.substr(comma + 1)});
    }
    return rows;
}

bool same(const MapList& a, const MapList& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].loadArg != b[i].loadArg || a[i].label != b[i].label)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const MapList rows = parseTrainingMaps(text);
    if (!same(rows, reference(text)))
        std::abort();

    const bool throughLink = size % 2 == 1;
    const std::filesystem::path file = fuzz_support::realFile("training_maps.txt", text, throughLink);
    trainingMaps = {{"stale", "row"}};
    loadTrainingMaps(file);
    // A file that is not plain text (UTF-16) is read as no rows.
    if (!same(trainingMaps, plainText(text) ? rows : MapList()))
        std::abort();

    // A first code that begins with a byte-order mark loses it on the way
    // back, and rows whose file would begin as UTF-16 does are not read
    // again; every other row survives a save and a load.
    const std::string again = formatTrainingMaps(rows);
    if (again.rfind("\xEF\xBB\xBF", 0) == 0 || !plainText(again))
        return 0;
    if (!same(parseTrainingMaps(formatTrainingMaps(rows)), rows))
        std::abort();
    if (!writeTrainingFile(file, rows) || !fuzz_support::onlyTheFile())
        std::abort();
    if (throughLink != std::filesystem::is_symlink(std::filesystem::symlink_status(file)))
        std::abort();
    loadTrainingMaps(file);
    if (!same(trainingMaps, rows))
        std::abort();
    return 0;
}
