// One selectable map, and the three lists the plugin chooses from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MapChoice {
    std::string loadArg;  // argument of the load command: package name, pack code or file path
    std::string label;    // text shown on the settings page

    bool operator==(const MapChoice&) const = default;
};

using MapList = std::vector<MapChoice>;

// Module-wide lists, created when the module loads (in this order) and
// destroyed in reverse when it unloads (plugin/module.cpp). The freeplay
// list never changes; the other two change only through the functions that
// count their changes (below).
extern MapList freeplayMaps;  // the built-in catalogue, 74 rows
extern MapList trainingMaps;  // the user's training packs, from their file
extern MapList workshopMaps;  // maps found below the game's mods folder

// Counts the changes of the lists, so that what is derived from a list (the
// open list's filtered rows, the status line) is derived again only after a
// change. It is read by anyone and bumped only where a list changes, once
// per change, by the functions that change one:
//   replaceWorkshopMaps    workshopMaps rebuilt by a scan (below)
//   replaceTrainingMaps, addTrainingPack, removeTrainingPack,
//   swapTrainingPacks, renameTrainingPack                      (below)
// Another change of a list is another such function beside these, never a
// bump by its caller.
inline std::uint64_t mapListsChanged = 0;

// What the last few changes were, each kept by the function that made it
// beside its count: what is derived from a list can then follow a small
// edit instead of being made again (what tells its rows apart, over a list
// of millions, after a move). A change no longer kept here means: make it
// all again.
struct ListEdit {
    enum class Kind : std::uint8_t {
        replaced,  // the whole list put in place of what it held
        added,     // `row` appended
        removed,   // `row` removed; `label` is the label it had
        swapped,   // `row` and `other` swapped
        renamed,   // `row` given a new label; `label` is the label it had
    };
    std::uint64_t change = 0;       // its number, the value mapListsChanged took; 0: none
    const MapList* list = nullptr;  // the list it changed
    Kind kind = Kind::replaced;
    std::size_t row = 0;
    std::size_t other = 0;
    std::string label;
};
inline constexpr std::size_t kListEditsKept = 16;
// Change N, while it is one of the last kListEditsKept, at N % kListEditsKept.
inline ListEdit listEdits[kListEditsKept];

// The edit that made change `change`, or null when it is not kept.
inline const ListEdit* listEdit(std::uint64_t change)
{
    const ListEdit& edit = listEdits[change % kListEditsKept];
    return change != 0 && edit.change == change ? &edit : nullptr;
}

// Whether change `change` is the last change of `list` so far: it is kept,
// it changed that list, and every change since is kept and changed another.
inline bool lastChangeOf(const MapList& list, std::uint64_t change)
{
    const ListEdit* made = listEdit(change);
    if (!made || made->list != &list || change > mapListsChanged)
        return false;
    for (std::uint64_t later = change + 1; later <= mapListsChanged; ++later) {
        const ListEdit* edit = listEdit(later);
        if (!edit || edit->list == &list)
            return false;
    }
    return true;
}

//-- Edits of workshopMaps (maps/map_lists.cpp) ------------------------------
// Puts `rows`, what a scan found, in place of the whole list. Cannot fail,
// so a scan that found its rows apart takes them in whole or not at all.
void replaceWorkshopMaps(MapList&& rows) noexcept;

//-- Edits of trainingMaps (maps/map_lists.cpp) ------------------------------
// Puts `rows` in place of the whole list: what its file holds now.
void replaceTrainingMaps(MapList rows);

// The player's edits. Each hands the rows it would leave to `store` (which
// writes them to the list's file, and never throws) and changes the list
// only when `store` took them: a list the file did not take is never shown
// as the player's. False, with the list as it was, when `store` fails or
// when an index names no row (then `store` is not called).
using StoreTrainingRows = std::function<bool(const MapList& rows)>;
// Appends one pack at the end of the list.
bool addTrainingPack(MapChoice row, const StoreTrainingRows& store);
// Removes the row at `index`.
bool removeTrainingPack(std::int32_t index, const StoreTrainingRows& store);
// Swaps the rows at `index` and `other`.
bool swapTrainingPacks(std::int32_t index, std::int32_t other, const StoreTrainingRows& store);
// Gives the row at `index` the name `label`; its code stays.
bool renameTrainingPack(std::int32_t index, std::string label, const StoreTrainingRows& store);

// The row at `index`, or null when the index lies outside the list. Stored
// indices are never checked against the lists, so every reader goes through here.
inline const MapChoice* rowAt(const MapList& list, std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return nullptr;
    return &list[static_cast<std::size_t>(index)];
}
