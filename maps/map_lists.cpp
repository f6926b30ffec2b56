// The edits of the module-wide lists, each counting its change in
// mapListsChanged (maps/map_choice.h): whatever is derived from a list
// follows it without its callers having to say so.
//
// The player's edits are made in place, handed to the store, and undone
// when the store fails: a long list is then never copied for a click, and
// nothing but the store sees the rows in between. Each undo only moves
// what is already there (an erase keeps the vector's room), so it cannot
// throw and leave the list half changed.
#include "maps/map_choice.h"

#include <utility>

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
    ++mapListsChanged;
}

void replaceTrainingMaps(MapList rows)
{
    trainingMaps = std::move(rows);
    ++mapListsChanged;
}

bool addTrainingPack(MapChoice row, const StoreTrainingRows& store)
{
    trainingMaps.push_back(std::move(row));
    if (!store(trainingMaps)) {
        trainingMaps.pop_back();
        return false;
    }
    ++mapListsChanged;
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
    ++mapListsChanged;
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
    ++mapListsChanged;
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
    ++mapListsChanged;
    return true;
}
