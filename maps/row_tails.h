// What tells apart rows of one list that share a label: two packs given the
// same name, two workshop maps whose files have the same name in different
// folders. The settings page draws it after such a row's label.
//
// Made once per list in O(n log n), and then kept: after a move, rename, add
// or remove only the rows of the labels the edit touched are looked at again
// (followPackEdit). A folder's tail is found from the last bytes of its path
// alone, since no more than those are ever drawn: a chain of folders
// thousands deep costs what a flat folder of as many maps costs.
#pragma once

#include "maps/map_choice.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What tells a row apart is drawn up to this many bytes, cut from the left:
// its end is what differs (a folder's last names, a code's digits).
inline constexpr std::size_t kTailShownBytes = 64;

// What tells one row apart: a piece of its code or of its path, as a view
// into the row's own strings (valid until the list changes), and whether
// its left end was cut (more of the path would tell it apart, but only its
// last kTailShownBytes are drawn). Empty for a row whose label is its own.
struct RowTail {
    std::string_view text;
    bool cut = false;

    bool operator==(const RowTail&) const = default;
};

// One entry per row of `packs`: the pack's code when another row has the
// same label.
std::vector<RowTail> packTails(const MapList& packs);

// One entry per row of `maps`: its folder below the mods folder, cut from
// the left to the fewest trailing folder names that no other row of the
// same label ends its folder with; "." for a map directly in the mods
// folder. `pathBelow` gives a row's path below the mods folder, the file's
// name last (pathBelow, maps/mods_folder.h); separatesNames says where its
// names part. It is asked only for rows whose label is shared.
std::vector<RowTail> folderTails(const MapList& maps,
                                 const std::function<std::string_view(const MapChoice&)>& pathBelow);

// The drawn tails of `packs` (one entry per row, as `draw` made them from
// packTails, empty for a label of its own) after `edit` (maps/map_choice.h),
// the last change of `packs` since they were made: the rows move as the
// edit moved them, and the rows of the labels it touched get theirs made
// again. False, with `drawn` as it was, when the edit cannot be followed (a
// list put in place whole): make them all again.
bool followPackEdit(const MapList& packs, const ListEdit& edit, std::vector<std::string>& drawn,
                    const std::function<std::string(const RowTail&)>& draw);
