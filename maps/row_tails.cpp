// What tells apart rows that share a label (maps/row_tails.h).
//
// Lists run to millions of rows (a mods folder of that many maps, a training
// file grown by hand). Rows are grouped by the hashes of their labels,
// sorted once; within a group each row's shortest telling tail comes from
// its neighbours in sorted order, never from every pair of rows; and after
// an edit of a training list only the rows of the labels it touched are
// looked at again.
//
// Index:
//   - Rows of one label
//   - Packs
//   - Folders
//   - Following an edit
#include "maps/row_tails.h"

#include "maps/mods_folder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

//-----------------------------------------------------------------------------
// Rows of one label
//-----------------------------------------------------------------------------

// Calls `group` with the positions of each run of two or more rows with the
// same label, in list order within the run.
template <class Group>
void forEachSharedLabel(const MapList& rows, Group group)
{
    // Sorted by hash, a small fixed-size key, rather than by label: a long
    // list's labels live all over memory, and comparing them is most of
    // what a sort by label costs.
    struct Keyed {
        std::size_t hash;
        std::size_t row;
    };
    std::vector<Keyed> keyed(rows.size());
    const std::hash<std::string_view> hash;
    for (std::size_t i = 0; i < rows.size(); ++i)
        keyed[i] = {hash(rows[i].label), i};
    std::sort(keyed.begin(), keyed.end(),
              [](const Keyed& a, const Keyed& b) { return a.hash != b.hash ? a.hash < b.hash : a.row < b.row; });
    std::vector<std::size_t> run;
    for (std::size_t from = 0; from < keyed.size();) {
        std::size_t to = from + 1;
        while (to < keyed.size() && keyed[to].hash == keyed[from].hash)
            ++to;
        if (to - from > 1) {
            run.clear();
            for (std::size_t i = from; i < to; ++i)
                run.push_back(keyed[i].row);
            const std::string& first = rows[run.front()].label;
            if (std::all_of(run.begin(), run.end(), [&](std::size_t row) { return rows[row].label == first; })) {
                group(run);
            } else {
                // Labels of one hash: parted by label, each part in list order.
                std::stable_sort(run.begin(), run.end(),
                                 [&rows](std::size_t a, std::size_t b) { return rows[a].label < rows[b].label; });
                std::vector<std::size_t> part;
                for (std::size_t i = 0; i < run.size();) {
                    std::size_t j = i + 1;
                    while (j < run.size() && rows[run[j]].label == rows[run[i]].label)
                        ++j;
                    if (j - i > 1) {
                        part.assign(run.begin() + static_cast<std::ptrdiff_t>(i),
                                    run.begin() + static_cast<std::ptrdiff_t>(j));
                        group(part);
                    }
                    i = j;
                }
            }
        }
        from = to;
    }
}

//-----------------------------------------------------------------------------
// Folders
//-----------------------------------------------------------------------------

// How much of a folder's end is looked at: what is drawn, and one byte more,
// the separator before it if there is one (so that "these names, whole" can
// be told from "the end of a longer name").
constexpr std::size_t kKeyBytes = kTailShownBytes + 1;

// One map's folder, and the key it is sorted by: its last kKeyBytes bytes at
// most, last byte first, each separator made 0. Sorted so, the folders that
// end in the same names stand together, and the one that ends in the most
// of another's names stands next to it.
struct Folder {
    std::size_t row = 0;
    std::string_view path;  // below the mods folder
    std::size_t size = 0;   // the folder's part of it: up to the separator before the file's name
    std::size_t key = 0;    // where its key starts in the keys of its group
    std::size_t keySize = 0;

    bool whole() const { return keySize == size; }
};

// Whether byte `at` of `path` separates names: '/' everywhere, and what the
// platform says of a backslash (only Windows' narrow paths, and not every
// one there), asked only for those.
bool separatorAt(std::string_view path, std::size_t at)
{
    const char c = path[at];
    return c == '/' || (c == '\\' && separatesNames(path, at));
}

Folder folderOf(std::size_t row, std::string_view path, std::string& keys)
{
    Folder folder;
    folder.row = row;
    folder.path = path;
    for (std::size_t i = path.size(); i > 0; --i) {
        if (separatorAt(path, i - 1)) {
            folder.size = i - 1;
            break;
        }
    }
    folder.key = keys.size();
    folder.keySize = std::min(folder.size, kKeyBytes);
    keys.resize(folder.key + folder.keySize);
    char* key = keys.data() + folder.key;
    for (std::size_t i = 0; i < folder.keySize; ++i) {
        const std::size_t at = folder.size - 1 - i;
        key[i] = separatorAt(path, at) ? '\0' : path[at];
    }
    return folder;
}

std::string_view keyOf(const Folder& folder, const std::string& keys)
{
    return std::string_view(keys.data() + folder.key, folder.keySize);
}

// How many names, from the last, two folders are known to share, or
// kKeyBytes when their keys are the same to the end (as many as ever count).
std::size_t sharedNames(const Folder& a, const Folder& b, const std::string& keys)
{
    const std::string_view ka(keys.data() + a.key, a.keySize), kb(keys.data() + b.key, b.keySize);
    const std::size_t most = std::min(ka.size(), kb.size());
    std::size_t common = 0;
    while (common < most && ka[common] == kb[common])
        ++common;
    if (common >= kKeyBytes)
        return kKeyBytes;
    const std::size_t names = static_cast<std::size_t>(std::count(ka.begin(), ka.begin() + static_cast<std::ptrdiff_t>(common), '\0'));
    // The name that ends where they part is shared only if it is whole in both.
    const auto nameEnds = [common](const Folder& f, std::string_view k) {
        return common == k.size() ? f.whole() : k[common] == '\0';
    };
    return names + (nameEnds(a, ka) && nameEnds(b, kb) ? 1 : 0);
}

// The last `count` names of `folder`; kKeyBytes names, or more than its key
// holds, give its last kTailShownBytes, cut (at a character).
RowTail lastNames(const Folder& folder, std::size_t count, const std::string& keys)
{
    if (folder.size == 0)
        return {".", false};
    const std::string_view key(keys.data() + folder.key, folder.keySize);
    std::size_t seen = 0;
    for (std::size_t i = 0; i < key.size() && count < kKeyBytes; ++i) {
        if (key[i] == '\0' && ++seen == count)
            return {folder.path.substr(folder.size - i, i), false};
    }
    if (folder.whole())
        return {folder.path.substr(0, folder.size), false};
    std::size_t from = folder.size - kTailShownBytes;
    while (from < folder.size && !startsCharacter(folder.path, from))
        ++from;
    return {folder.path.substr(from, folder.size - from), true};
}

}  // namespace

//-----------------------------------------------------------------------------
// Packs
//-----------------------------------------------------------------------------

std::vector<RowTail> packTails(const MapList& packs)
{
    std::vector<RowTail> tails(packs.size());
    forEachSharedLabel(packs, [&](const std::vector<std::size_t>& run) {
        for (const std::size_t row : run)
            tails[row] = {packs[row].loadArg, false};
    });
    return tails;
}

//-----------------------------------------------------------------------------
// Folders
//-----------------------------------------------------------------------------

std::vector<RowTail> folderTails(const MapList& maps,
                                 const std::function<std::string_view(const MapChoice&)>& pathBelow)
{
    std::vector<RowTail> tails(maps.size());
    std::vector<Folder> folders;
    std::string keys;
    // Folders of the same key, found by the keys' hashes: in a chain of
    // folders all but the top few end in the same drawn bytes, and so share
    // as much as ever counts, without being sorted by them.
    struct Hashed {
        std::size_t hash;
        std::size_t folder;
    };
    std::vector<Hashed> hashed;
    std::vector<std::size_t> shared;  // per folder: names it shares with another
    std::vector<std::size_t> apart;   // folders whose key no other has
    const std::hash<std::string_view> hash;
    forEachSharedLabel(maps, [&](const std::vector<std::size_t>& run) {
        folders.clear();
        keys.clear();
        for (const std::size_t row : run)
            folders.push_back(folderOf(row, pathBelow(maps[row]), keys));
        hashed.resize(folders.size());
        for (std::size_t i = 0; i < folders.size(); ++i)
            hashed[i] = {hash(keyOf(folders[i], keys)), i};
        std::sort(hashed.begin(), hashed.end(),
                  [](const Hashed& a, const Hashed& b) { return a.hash != b.hash ? a.hash < b.hash : a.folder < b.folder; });
        shared.assign(folders.size(), 0);
        apart.clear();
        for (std::size_t from = 0; from < hashed.size();) {
            std::size_t to = from + 1;
            const Folder& first = folders[hashed[from].folder];
            while (to < hashed.size() && hashed[to].hash == hashed[from].hash &&
                   keyOf(folders[hashed[to].folder], keys) == keyOf(first, keys))
                ++to;
            // Two of one key share what their keys hold (one of a key is
            // told from the others by its neighbours, below).
            for (std::size_t i = from; i < to && to - from > 1; ++i)
                shared[hashed[i].folder] = sharedNames(folders[hashed[i].folder], first, keys);
            apart.push_back(hashed[from].folder);
            from = to;
        }
        // One key of each: sorted by their names from the last up, the key
        // sharing the longest ending with a given one stands next to it, and
        // one name more than it shares with either neighbour tells it from all.
        std::sort(apart.begin(), apart.end(),
                  [&](std::size_t a, std::size_t b) { return keyOf(folders[a], keys) < keyOf(folders[b], keys); });
        for (std::size_t i = 0; i < apart.size(); ++i) {
            const Folder& folder = folders[apart[i]];
            std::size_t most = shared[apart[i]];
            if (i > 0)
                most = std::max(most, sharedNames(folder, folders[apart[i - 1]], keys));
            if (i + 1 < apart.size())
                most = std::max(most, sharedNames(folder, folders[apart[i + 1]], keys));
            shared[apart[i]] = most;
        }
        // The others of a key share with their first what it shares.
        for (std::size_t from = 0; from < hashed.size();) {
            std::size_t to = from + 1;
            const std::size_t first = hashed[from].folder;
            while (to < hashed.size() && hashed[to].hash == hashed[from].hash &&
                   keyOf(folders[hashed[to].folder], keys) == keyOf(folders[first], keys))
                ++to;
            for (std::size_t i = from + 1; i < to; ++i)
                shared[hashed[i].folder] = std::max(shared[hashed[i].folder], shared[first]);
            from = to;
        }
        for (std::size_t i = 0; i < folders.size(); ++i)
            tails[folders[i].row] = lastNames(folders[i], shared[i] >= kKeyBytes ? kKeyBytes : shared[i] + 1, keys);
    });
    return tails;
}

//-----------------------------------------------------------------------------
// Following an edit
//-----------------------------------------------------------------------------

namespace {

std::size_t labelHash(std::string_view label) { return std::hash<std::string_view>()(label); }

}  // namespace

void PackTails::make(const MapList& packs, const DrawTail& draw)
{
    slot_.assign(packs.size(), 0);
    hash_.resize(packs.size());
    made_.clear();
    free_.clear();
    for (std::size_t i = 0; i < packs.size(); ++i)
        hash_[i] = labelHash(packs[i].label);
    const std::vector<RowTail> tails = packTails(packs);
    for (std::size_t i = 0; i < tails.size(); ++i)
        if (!tails[i].text.empty())
            set(i, draw(tails[i]));
}

void PackTails::set(std::size_t row, std::string tail)
{
    if (tail.empty()) {
        clear(row);
        return;
    }
    if (slot_[row] != 0) {
        made_[slot_[row] - 1] = std::move(tail);
        return;
    }
    if (free_.empty()) {
        made_.push_back(std::move(tail));
        slot_[row] = static_cast<std::uint32_t>(made_.size());
        return;
    }
    const std::uint32_t slot = free_.back();
    free_.pop_back();
    made_[slot] = std::move(tail);
    slot_[row] = slot + 1;
}

void PackTails::clear(std::size_t row)
{
    if (slot_[row] == 0)
        return;
    const std::uint32_t slot = slot_[row] - 1;
    std::string().swap(made_[slot]);
    free_.push_back(slot);
    slot_[row] = 0;
}

// The rows of `label` get their code when it is shared, nothing when one is
// left; a row that has its drawn code keeps it.
void PackTails::relabel(const MapList& packs, std::string_view label, std::size_t hash, const DrawTail& draw)
{
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < hash_.size(); ++i)
        if (hash_[i] == hash && packs[i].label == label)
            rows.push_back(i);
    if (rows.size() == 1)
        clear(rows.front());
    if (rows.size() < 2)
        return;
    for (const std::size_t row : rows)
        if (slot_[row] == 0 && !packs[row].loadArg.empty())
            set(row, draw({packs[row].loadArg, false}));
}

bool PackTails::follow(const MapList& packs, const ListEdit& edit, const DrawTail& draw)
{
    const std::size_t size = packs.size();
    if (edit.list != &packs)
        return false;
    switch (edit.kind) {
    case ListEdit::Kind::swapped:
        if (slot_.size() != size || edit.row >= size || edit.other >= size)
            return false;
        std::swap(slot_[edit.row], slot_[edit.other]);
        std::swap(hash_[edit.row], hash_[edit.other]);
        return true;
    case ListEdit::Kind::renamed:
        if (slot_.size() != size || edit.row >= size)
            return false;
        clear(edit.row);
        hash_[edit.row] = labelHash(packs[edit.row].label);
        relabel(packs, edit.label, labelHash(edit.label), draw);
        relabel(packs, packs[edit.row].label, hash_[edit.row], draw);
        return true;
    case ListEdit::Kind::added:
        if (slot_.size() + 1 != size || edit.row + 1 != size)
            return false;
        slot_.push_back(0);
        hash_.push_back(labelHash(packs[edit.row].label));
        relabel(packs, packs[edit.row].label, hash_.back(), draw);
        return true;
    case ListEdit::Kind::removed:
        if (slot_.size() != size + 1 || edit.row > size)
            return false;
        clear(edit.row);
        slot_.erase(slot_.begin() + static_cast<std::ptrdiff_t>(edit.row));
        hash_.erase(hash_.begin() + static_cast<std::ptrdiff_t>(edit.row));
        relabel(packs, edit.label, labelHash(edit.label), draw);
        return true;
    case ListEdit::Kind::replaced:
        break;
    }
    return false;
}
