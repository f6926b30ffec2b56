// What tells apart rows that share a label (maps/row_tails.h).
//
// Lists run to 100,000 rows and more (a mods folder of that many maps, a
// training file grown by hand), and this runs again after each change of a
// list: rows are grouped by sorting, and within a group each row's shortest
// telling tail comes from its neighbours in sorted order, never from every
// pair of rows.
#include "maps/row_tails.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace {

// Calls `group` with the positions of each run of two or more rows with
// the same label, in list order within the run.
template <class Group>
void forEachSharedLabel(const MapList& rows, Group group)
{
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&rows](std::size_t a, std::size_t b) {
        const int c = rows[a].label.compare(rows[b].label);
        return c != 0 ? c < 0 : a < b;
    });
    std::vector<std::size_t> run;
    for (std::size_t from = 0; from < order.size();) {
        std::size_t to = from + 1;
        while (to < order.size() && rows[order[to]].label == rows[order[from]].label)
            ++to;
        if (to - from > 1) {
            run.assign(order.begin() + static_cast<std::ptrdiff_t>(from), order.begin() + static_cast<std::ptrdiff_t>(to));
            group(run);
        }
        from = to;
    }
}

// A map's folder, with where each of its names stands in it, last name
// first: two folders' common ending is then a common beginning.
struct Folder {
    std::size_t row = 0;
    std::string text;  // "." for the mods folder itself
    struct Name {
        std::size_t from, size;
    };
    std::vector<Name> names;

    std::string_view name(std::size_t i) const { return std::string_view(text).substr(names[i].from, names[i].size); }
};

Folder folderOf(std::size_t row, const std::string& path)
{
    Folder folder;
    folder.row = row;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) {
        folder.text = ".";
        return folder;
    }
    folder.text = path.substr(0, slash);
    for (std::size_t end = folder.text.size(); end > 0;) {
        const std::size_t start = folder.text.rfind('/', end - 1);
        const std::size_t first = start == std::string::npos ? 0 : start + 1;
        folder.names.push_back({first, end - first});
        if (start == std::string::npos)
            break;
        end = start;
    }
    return folder;
}

// How many names, from the last, two folders have in common.
std::size_t commonEnding(const Folder& a, const Folder& b)
{
    const std::size_t most = std::min(a.names.size(), b.names.size());
    std::size_t n = 0;
    while (n < most && a.name(n) == b.name(n))
        ++n;
    return n;
}

bool endsBefore(const Folder& a, const Folder& b)
{
    const std::size_t common = commonEnding(a, b);
    if (common == a.names.size() || common == b.names.size())
        return a.names.size() < b.names.size();
    return a.name(common) < b.name(common);
}

// The last `count` names of `folder`, as it writes them.
std::string lastNames(const Folder& folder, std::size_t count)
{
    if (count >= folder.names.size())
        return folder.text;
    return folder.text.substr(folder.names[count - 1].from);
}

}  // namespace

std::vector<std::string> packTails(const MapList& packs)
{
    std::vector<std::string> tails(packs.size());
    forEachSharedLabel(packs, [&](const std::vector<std::size_t>& run) {
        for (const std::size_t row : run)
            tails[row] = packs[row].loadArg;
    });
    return tails;
}

std::vector<std::string> folderTails(const MapList& maps,
                                     const std::function<std::string(const MapChoice&)>& pathBelow)
{
    std::vector<std::string> tails(maps.size());
    std::vector<Folder> folders;
    std::vector<std::size_t> order;
    forEachSharedLabel(maps, [&](const std::vector<std::size_t>& run) {
        folders.clear();
        for (const std::size_t row : run)
            folders.push_back(folderOf(row, pathBelow(maps[row])));
        // Sorted by their names from the last up, the folder sharing the
        // longest ending with a given one stands next to it: one name more
        // than it shares with either neighbour tells it from all.
        order.resize(folders.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&folders](std::size_t a, std::size_t b) { return endsBefore(folders[a], folders[b]); });
        for (std::size_t i = 0; i < order.size(); ++i) {
            const Folder& folder = folders[order[i]];
            std::size_t shared = 0;
            if (i > 0)
                shared = std::max(shared, commonEnding(folder, folders[order[i - 1]]));
            if (i + 1 < order.size())
                shared = std::max(shared, commonEnding(folder, folders[order[i + 1]]));
            tails[folder.row] = lastNames(folder, shared + 1);
        }
    });
    return tails;
}
