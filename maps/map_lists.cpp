// The edits of the module-wide lists, each counting its change in
// mapListsChanged (maps/map_choice.h): whatever is derived from a list
// follows it without its callers having to say so.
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

void addTrainingPack(MapChoice row)
{
    trainingMaps.push_back(std::move(row));
    ++mapListsChanged;
}

bool removeTrainingPack(std::int32_t index)
{
    if (!rowAt(trainingMaps, index))
        return false;
    trainingMaps.erase(trainingMaps.begin() + index);
    ++mapListsChanged;
    return true;
}
