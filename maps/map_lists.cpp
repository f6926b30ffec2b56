// The edits of the module-wide lists, each counting its change in
// mapListsChanged and keeping what it was (maps/map_choice.h): whatever is
// derived from a list follows it without its callers having to say so.
//
// The player's edits are made in place, handed to the store, and undone
// when the store fails: a long list is then never copied for a click, and
// nothing but the store sees the rows in between. Each undo only moves
// what is already there (an erase keeps the vector's room), so it cannot
// throw and leave the list half changed.
#include "maps/map_choice.h"

#include <utility>

namespace {

// Counts a change of `list` and keeps what it was. Cannot fail: a label
// kept is moved in, and the one it replaces freed.
void changed(const MapList& list, ListEdit::Kind kind, std::size_t row = 0, std::size_t other = 0,
             std::string&& label = std::string()) noexcept
{
    ++mapListsChanged;
    ListEdit& edit = listEdits[mapListsChanged % kListEditsKept];
    edit.change = mapListsChanged;
    edit.list = &list;
    edit.kind = kind;
    edit.row = row;
    edit.other = other;
    edit.label = std::move(label);
}

}  // namespace

void replaceWorkshopMaps(MapList&& rows) noexcept
{
    // Moved into the list's own storage when they fit, so that a rescan
    // finding no more maps than before keeps it; otherwise the storages are
    // swapped. Neither allocates.
    if (rows.size() <= workshopMaps.capacity()) {
        workshopMaps.clear();
        for (MapChoice& row : rows)
            workshopMaps.push_back(std::move(row));
    } else {
        workshopMaps.swap(rows);
    }
    changed(workshopMaps, ListEdit::Kind::replaced);
}

void replaceTrainingMaps(MapList rows)
{
    trainingMaps = std::move(rows);
    changed(trainingMaps, ListEdit::Kind::replaced);
}

bool addTrainingPack(MapChoice row, const StoreTrainingRows& store)
{
    trainingMaps.push_back(std::move(row));
    if (!store(trainingMaps)) {
        trainingMaps.pop_back();
        return false;
    }
    changed(trainingMaps, ListEdit::Kind::added, trainingMaps.size() - 1);
    return true;
}

bool removeTrainingPack(std::int32_t index, const StoreTrainingRows& store)
{
    if (!rowAt(trainingMaps, index))
        return false;
    const auto at = trainingMaps.begin() + index;
    MapChoice removed = std::move(*at);
    trainingMaps.erase(at);
    if (!store(trainingMaps)) {
        trainingMaps.insert(trainingMaps.begin() + index, std::move(removed));
        return false;
    }
    changed(trainingMaps, ListEdit::Kind::removed, static_cast<std::size_t>(index), 0, std::move(removed.label));
    return true;
}

bool swapTrainingPacks(std::int32_t index, std::int32_t other, const StoreTrainingRows& store)
{
    if (!rowAt(trainingMaps, index) || !rowAt(trainingMaps, other))
        return false;
    MapChoice& a = trainingMaps[static_cast<std::size_t>(index)];
    MapChoice& b = trainingMaps[static_cast<std::size_t>(other)];
    std::swap(a, b);
    if (!store(trainingMaps)) {
        std::swap(a, b);
        return false;
    }
    changed(trainingMaps, ListEdit::Kind::swapped, static_cast<std::size_t>(index), static_cast<std::size_t>(other));
    return true;
}

bool renameTrainingPack(std::int32_t index, std::string label, const StoreTrainingRows& store)
{
    if (!rowAt(trainingMaps, index))
        return false;
    std::string& name = trainingMaps[static_cast<std::size_t>(index)].label;
    name.swap(label);
    if (!store(trainingMaps)) {
        name.swap(label);
        return false;
    }
    changed(trainingMaps, ListEdit::Kind::renamed, static_cast<std::size_t>(index), 0, std::move(label));
    return true;
}
