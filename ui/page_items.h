// The settings page's items, top to bottom, as one list: what each is, its
// label and its tooltip. The page's texts live here once; the frame
// benchmark draws its floor (the same items with plain Dear ImGui calls)
// from this list, so the two cannot part ways when an item comes or goes.
#pragma once

inline constexpr const char* kRequeueTip =
    "After loading a Freeplay/Training/Workshop map, you'll be queued back into the mode you were in before.";
inline constexpr const char* kStayTip =
    "After winning a game, it keeps you in the lobby, allowing you to team up with you team mate";
inline constexpr const char* kAddTip = "Adds a custom training map to the list.";
inline constexpr const char* kRemoveTip = "Removes the selected training map from the list.";
inline constexpr const char* kMoveUpTip = "Moves the selected pack one place up the list";
inline constexpr const char* kMoveDownTip = "Moves the selected pack one place down the list";
inline constexpr const char* kRenameTip = "Gives the selected pack the name typed above";
// Instead of the four above while no pack is chosen.
inline constexpr const char* kNoChosenPackTip = "The chosen pack is not in the training list: pick a pack first";
inline constexpr const char* kRotateTip =
    "After each match, the next map of the chosen list is selected for the match after";

enum class PageItemKind {
    Text,           // a line of text: the label
    Checkbox,
    RadioButton,    // the first of a row
    RadioSameLine,  // one more on the row
    Picker,         // a combo box; its preview is the chosen row's label
    InputText,
    Button,
    StatusLine,     // the workshop scan's line, wrapped; no label
    Spacing,        // a little room
    Gap,            // room, a separator, room: between the page's groups
};

struct PageItem {
    PageItemKind kind;
    const char* label = nullptr;
    const char* tooltip = nullptr;  // shown while the item is hovered
};

// The page with Freeplay chosen and every list closed. Other states add
// items in place: the "Training Packs" or "Workshop Maps" picker instead of
// "Maps", "Remove Training Map" (kRemoveTip) under "Add Training Map" with "Move Up",
// "Move Down" (kMoveUpTip, kMoveDownTip) and "Rename Training Map" (kRenameTip), and a
// line saying why an add or a remove was refused.
inline constexpr PageItem kPageItems[] = {
    {PageItemKind::Text, "Kestrune Settings"},
    {PageItemKind::Checkbox, "Enable Kestrune"},
    {PageItemKind::Gap},
    {PageItemKind::Checkbox, "Reque", kRequeueTip},
    {PageItemKind::Checkbox, "Win = Stay in Lobby", kStayTip},
    {PageItemKind::Gap},
    {PageItemKind::Text, "Select Map Type:"},
    {PageItemKind::RadioButton, "Freeplay"},
    {PageItemKind::RadioSameLine, "Training"},
    {PageItemKind::RadioSameLine, "Workshop"},
    {PageItemKind::Spacing},
    {PageItemKind::Picker, "Maps"},
    {PageItemKind::Gap},
    {PageItemKind::Text, "Add a Training Map"},
    {PageItemKind::InputText, "Training Map Code"},
    {PageItemKind::InputText, "Training Map Name"},
    {PageItemKind::Button, "Add Training Map", kAddTip},
    {PageItemKind::Gap},
    {PageItemKind::StatusLine},
    {PageItemKind::Button, "Rescan Workshop Maps"},
    {PageItemKind::Gap},
    {PageItemKind::Checkbox, "Next Map Each Match", kRotateTip},
};
