// What tells apart rows of one list that share a label: two packs given the
// same name, two workshop maps whose files have the same name in different
// folders. The settings page draws it after such a row's label.
//
// Made once per list in O(n log n), and then kept: after a move, rename, add
// or remove only the rows of the labels the edit touched are looked at again
// (PackTails). A folder's tail is found from the last bytes of its path
// alone, since no more than those are ever drawn: a chain of folders
// thousands deep costs what a flat folder of as many maps costs.
#pragma once

#include "maps/map_choice.h"

#include <cstddef>
#include <cstdint>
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

// How the page draws a row's tail (never for an empty one).
using DrawTail = std::function<std::string(const RowTail& tail)>;

// What tells apart the rows of a training list, drawn, kept from one edit of
// the list to the next. Made whole in O(n log n) (make); after one edit
// (maps/map_choice.h) the rows move as the edit moved them, and only the
// rows of the labels it touched are looked at again, by their labels'
// hashes, kept per row (follow). Each row's drawn tail stays where it was
// made, so a row removed from the middle of a long list moves four bytes a
// row behind it, not a string.
class PackTails {
public:
    void make(const MapList& packs, const DrawTail& draw);
    // False, with nothing changed, when `edit` cannot be followed (a list
    // put in place whole, or not the one these were made from): make them again.
    bool follow(const MapList& packs, const ListEdit& edit, const DrawTail& draw);

    std::size_t size() const { return slot_.size(); }
    // Row `row`'s drawn tail; empty for a label of its own.
    std::string_view drawn(std::size_t row) const
    {
        const std::uint32_t slot = slot_[row];
        return slot == 0 ? std::string_view() : std::string_view(made_[slot - 1]);
    }

private:
    void set(std::size_t row, std::string tail);
    void clear(std::size_t row);
    void relabel(const MapList& packs, std::string_view label, std::size_t hash, const DrawTail& draw);

    std::vector<std::uint32_t> slot_;   // per row: 0, or 1 + where its drawn tail is in made_
    std::vector<std::size_t> hash_;     // per row: its label's hash
    std::vector<std::string> made_;     // the drawn tails; the free ones empty, listed in free_
    std::vector<std::uint32_t> free_;
};
