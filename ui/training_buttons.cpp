// The settings page's training list buttons: the add form and "Add Training
// Map"; "Remove Training Map", "Move Up", "Move Down" and "Rename Training
// Map". Each goes through one door: the file is read again, the change is
// made to what it holds now (so a line added by hand while the game runs is
// kept), the file is written, and only then does the list show the change.
//
// Index:
//   - Add form buffers
//   - What the add takes
//   - The door
//   - Add, remove, move, rename
//   - Drawing
#include "ui/page_items.h"
#include "ui/settings_page_internal.h"

#include "maps/settings_file.h"
#include "maps/text_bytes.h"

#include <imgui.h>

#include <cstring>
#include <string>

//-----------------------------------------------------------------------------
// Add form buffers
//-----------------------------------------------------------------------------

// Module-level, zero at load: what the user typed survives the host closing
// and reopening its settings window.
char newTrainingCode[32];
char newTrainingName[64];
// The settings file takes no longer code on its identity line.
static_assert(sizeof newTrainingCode == kLongestTrainingCode + 1);

//-----------------------------------------------------------------------------
// What the add takes
//-----------------------------------------------------------------------------

const char* trainingAddRefusal(std::string_view code, std::string_view name)
{
    if (code.empty())
        return "Type the training map's code first.";
    for (const char c : code) {
        if (c == ',')
            return "A code cannot contain a comma.";
        if (c == ' ')
            return "A code cannot contain a space.";
        if (c == ';' || c == '"')
            return "A code cannot contain ; or \".";
        if (isControlByte(c))
            return "A code cannot contain control characters.";
    }
    if (name.empty())
        return "Type a name for the training map.";
    return nullptr;
}

namespace settings_page {

namespace {

constexpr const char* kListUnreadable = "The training list could not be read, so it was not changed.";
constexpr const char* kNotPlainText = "training_maps.txt is not plain text (UTF-16?); save it as UTF-8.";
constexpr const char* kSettingsFileToo = "training_maps.txt is the settings file too, so it was not changed.";
constexpr const char* kNotSaved = "The training list could not be saved: ";
constexpr const char* kListChanged = "The training list changed on disk; check the chosen pack and click again.";
constexpr const char* kNoChosenPack = "The chosen pack is not in the training list.";
constexpr const char* kNameEmpty = "Type a name for the training map.";

template <std::size_t N>
std::string bufferText(const char (&buffer)[N])
{
    return std::string(buffer, strnlen(buffer, N));
}

//-----------------------------------------------------------------------------
// The door
//-----------------------------------------------------------------------------

// Hands an edit of the list (maps/map_choice.h) the store that writes the
// training file, and says under `line` why the file did not take it.
template <typename Edit>
bool storedEdit(Kestrune& plugin, std::string& line, Edit edit)
{
    std::string why;
    const bool stored = edit([&plugin, &why](const MapList& rows) { return plugin.saveTrainingList(rows, why); });
    if (!stored)
        line = kNotSaved + why;
    return stored;
}

// The row of the chosen pack, as the page shows it; null when none is (the
// chosen pack missing, or the index past the list).
const MapChoice* chosenPack(const Kestrune& plugin)
{
    return plugin.trainingMissing ? nullptr : rowAt(trainingMaps, plugin.trainingIndex);
}

// Why the training file is not written, once reading it again said so.
const char* notWritten(const Kestrune& plugin, bool settingsFileToo)
{
    if (settingsFileToo)
        return kSettingsFileToo;
    return plugin.trainingNotPlainText ? kNotPlainText : kListUnreadable;
}

// The row the chosen pack is in once the file was read again, or -1 with
// the reason under the list's buttons. The file as the page showed it: the
// row shown. Changed by hand since: the row the choice's rule finds now
// (maps/choice_rule.h), the one the page then shows and a match end loads,
// but only when no other row could be the pack the page showed; otherwise
// the player sees the list as it now is, and clicks again.
std::int32_t selectedPackOnDisk(Kestrune& plugin)
{
    SettingsPage& page = plugin.settingsPage;
    const MapChoice* selected = chosenPack(plugin);
    if (!selected) {
        page.listRefusal = kNoChosenPack;
        return -1;
    }
    const MapChoice shown = *selected;
    bool changed = false;
    bool settingsFileToo = false;
    if (!plugin.refreshTrainingList(&changed, &settingsFileToo)) {
        page.listRefusal = notWritten(plugin, settingsFileToo);
        return -1;
    }
    if (!changed || plugin.trainingChoiceBeyondDoubt(shown))
        return plugin.trainingIndex;
    page.listRefusal = kListChanged;
    return -1;
}

// After an edit that keeps the pack chosen, at `index` now: the choice is
// taken from that row again, and the index and what identifies the choice
// are saved in the same frame.
void keepChosen(Kestrune& plugin, std::int32_t index)
{
    plugin.trainingIndex = index;
    plugin.chooseTrainingRow();
    plugin.saveSettings();
}

//-----------------------------------------------------------------------------
// Add, remove, move, rename
//-----------------------------------------------------------------------------

void addTrainingMap(Kestrune& plugin)
{
    SettingsPage& page = plugin.settingsPage;
    const std::string code = bufferText(newTrainingCode);
    const std::string name = bufferText(newTrainingName);
    const char* refusal = trainingAddRefusal(code, name);
    page.addRefusal = refusal ? refusal : "";
    // A file that is there but cannot be read is not replaced.
    bool settingsFileToo = false;
    if (!refusal && !plugin.refreshTrainingList(nullptr, &settingsFileToo))
        page.addRefusal = notWritten(plugin, settingsFileToo);
    const auto add = [&code, &name](const StoreTrainingRows& store) { return addTrainingPack({code, name}, store); };
    if (page.addRefusal.empty() && storedEdit(plugin, page.addRefusal, add)) {
        // A chosen pack that was missing is selected again when it comes back.
        plugin.resolveTrainingChoice();
        // Emptied only once the file took the pack: while it does not, the
        // fields keep it for the same click to try again.
        newTrainingCode[0] = '\0';
        newTrainingName[0] = '\0';
    }
    plugin.saveSettings();
}

void removeTrainingMap(Kestrune& plugin)
{
    const std::int32_t index = selectedPackOnDisk(plugin);
    if (index < 0)
        return;
    if (!storedEdit(plugin, plugin.settingsPage.listRefusal,
                    [index](const StoreTrainingRows& store) { return removeTrainingPack(index, store); }))
        return;
    // The pack that took its place is selected; past the end, the new last
    // one; in an empty list, 0 as at first.
    const auto size = static_cast<std::int32_t>(trainingMaps.size());
    keepChosen(plugin, index < size ? index : size > 0 ? size - 1 : 0);
}

// "Move Up" (`step` -1) and "Move Down" (+1): the pack swaps places with its
// neighbour, and stays the chosen one. At either end nothing happens.
void moveTrainingMap(Kestrune& plugin, std::int32_t step)
{
    const std::int32_t index = selectedPackOnDisk(plugin);
    const std::int32_t to = index + step;
    if (index < 0 || !rowAt(trainingMaps, to))
        return;
    // Past an equal neighbour: the file would not change by a byte, and is
    // not written; the choice moves on as the swap would have moved it.
    if (trainingMaps[static_cast<std::size_t>(index)] == trainingMaps[static_cast<std::size_t>(to)]) {
        keepChosen(plugin, to);
        return;
    }
    if (storedEdit(plugin, plugin.settingsPage.listRefusal,
                   [index, to](const StoreTrainingRows& store) { return swapTrainingPacks(index, to, store); }))
        keepChosen(plugin, to);
}

// The selected pack takes the name typed in "Training Map Name"; its code,
// and with it the choice, stays.
void renameTrainingMap(Kestrune& plugin)
{
    SettingsPage& page = plugin.settingsPage;
    const std::string name = bufferText(newTrainingName);
    if (!chosenPack(plugin)) {
        page.listRefusal = kNoChosenPack;
        return;
    }
    if (name.empty()) {
        page.listRefusal = kNameEmpty;
        return;
    }
    const std::int32_t index = selectedPackOnDisk(plugin);
    if (index < 0 || trainingMaps[static_cast<std::size_t>(index)].label == name)
        return;
    if (!storedEdit(plugin, page.listRefusal,
                    [index, &name](const StoreTrainingRows& store) { return renameTrainingPack(index, name, store); }))
        return;
    newTrainingName[0] = '\0';
    keepChosen(plugin, index);
}

}  // namespace

//-----------------------------------------------------------------------------
// Drawing
//-----------------------------------------------------------------------------

void drawTrainingButtons(Kestrune& plugin, bool trainingPicker)
{
    SettingsPage& page = plugin.settingsPage;
    ImGui::TextUnformatted("Add a Training Map");
    // A refusal stands until the code it was about is changed.
    if (ImGui::InputText("Training Map Code", newTrainingCode, sizeof newTrainingCode))
        page.addRefusal.clear();
    ImGui::InputText("Training Map Name", newTrainingName, sizeof newTrainingName);
    // Each button's line goes with the next click of any of them; the click
    // then says its own.
    if (ImGui::Button("Add Training Map")) {
        page.listRefusal.clear();
        addTrainingMap(plugin);
    }
    tooltipWhenHovered(kAddTip);
    if (!page.addRefusal.empty())
        ImGui::TextUnformatted(page.addRefusal.c_str());
    else if (plugin.trainingNotPlainText)
        ImGui::TextUnformatted(kNotPlainText);
    if (!trainingPicker)
        return;

    // With no chosen pack the buttons that act on it are greyed, and say
    // why; a click (the keyboard can still reach them) says it too.
    const bool packChosen = chosenPack(plugin) != nullptr;
    const auto button = [&page, packChosen](const char* label, const char* tip) {
        if (!packChosen)
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        const bool clicked = ImGui::Button(label);
        if (!packChosen)
            ImGui::PopStyleColor();
        tooltipWhenHovered(packChosen ? tip : kNoChosenPackTip);
        if (clicked)
            page.listRefusal.clear();
        return clicked;
    };
    if (button("Remove Training Map", kRemoveTip))
        removeTrainingMap(plugin);
    ImGui::SameLine();
    if (button("Move Up", kMoveUpTip))
        moveTrainingMap(plugin, -1);
    ImGui::SameLine();
    if (button("Move Down", kMoveDownTip))
        moveTrainingMap(plugin, +1);
    if (button("Rename Training Map", kRenameTip))
        renameTrainingMap(plugin);
    if (!page.listRefusal.empty())
        ImGui::TextUnformatted(page.listRefusal.c_str());
}

}  // namespace settings_page
