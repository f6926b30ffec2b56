// Fuzzes the training-pack reader against a reference built on std::getline,
// and checks that the rows it gives save and read back unchanged.
#include "maps/training_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

MapList trainingMaps;  // the module's list; the readers under test never touch it

namespace {

MapList reference(const std::string& text)
{
    MapList rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // getline leaves eof set only for a last line without its line feed.
        if (!in.eof() && !line.empty() && line.back() == '\r')
            line.pop_back();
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

    // A label ending in a carriage return would lose it to the line end on
    // the way back; every other row survives a save and a load.
    for (const MapChoice& row : rows)
        if (!row.label.empty() && row.label.back() == '\r')
            return 0;
    if (!same(parseTrainingMaps(formatTrainingMaps(rows)), rows))
        std::abort();
    return 0;
}
