// The settings page's training list buttons: the add form and "Add Training
// Map", and "Remove Training Map". Each goes into what the training file
// holds now, so that a line added by hand while the game runs is kept.
//
// Index:
//   - Add form buffers
//   - What the add takes
//   - Add and remove
//   - Drawing
#include "ui/settings_page_internal.h"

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

//-----------------------------------------------------------------------------
// What the add takes
//-----------------------------------------------------------------------------

const char* trainingAddRefusal(std::string_view code, std::string_view name)
{
    if (code.empty())
        return "Type the training map's code first.";
    for (const char c : code) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ',')
            return "A code cannot contain a comma.";
        if (c == ' ')
            return "A code cannot contain a space.";
        if (c == ';' || c == '"')
            return "A code cannot contain ; or \".";
        if (byte < 0x20 || byte == 0x7F)
            return "A code cannot contain control characters.";
    }
    if (name.empty())
        return "Type a name for the training map.";
    return nullptr;
}

namespace settings_page {

namespace {

constexpr const char* kAddTip = "Adds a custom training map to the list.";
constexpr const char* kRemoveTip = "Removes the selected training map from the list.";
constexpr const char* kListUnreadable = "The training list could not be read, so it was not changed.";

template <std::size_t N>
std::string bufferText(const char (&buffer)[N])
{
    return std::string(buffer, strnlen(buffer, N));
}

//-----------------------------------------------------------------------------
// Add and remove
//-----------------------------------------------------------------------------

void addTrainingMap(Kestrune& plugin)
{
    SettingsPage& page = plugin.settingsPage;
    const std::string code = bufferText(newTrainingCode);
    const std::string name = bufferText(newTrainingName);
    page.addRefusal = trainingAddRefusal(code, name);
    // A file that is there but cannot be read is not replaced.
    if (!page.addRefusal && !plugin.refreshTrainingList())
        page.addRefusal = kListUnreadable;
    if (!page.addRefusal) {
        addTrainingPack({code, name});
        plugin.saveTrainingList();
        // A chosen pack that was missing is selected again when it comes back.
        plugin.resolveTrainingChoice();
        page.removeRefusal = nullptr;
        // Emptied even when the file could not be written: the row is in the
        // list and reaches the file with the next add that succeeds.
        newTrainingCode[0] = '\0';
        newTrainingName[0] = '\0';
    }
    plugin.saveSettings();
}

void removeTrainingMap(Kestrune& plugin)
{
    SettingsPage& page = plugin.settingsPage;
    page.removeRefusal = nullptr;
    if (!plugin.refreshTrainingList()) {
        page.removeRefusal = kListUnreadable;
        return;
    }
    // A missing chosen pack: the row at the index is one the player never chose.
    if (plugin.trainingMissing)
        return;
    const std::int32_t index = plugin.trainingIndex;
    if (!removeTrainingPack(index))
        return;
    plugin.saveTrainingList();
    // The pack that took its place stays selected; past the end, the new
    // last one; in an empty list, 0 as at first.
    const auto size = static_cast<std::int32_t>(trainingMaps.size());
    if (index >= size)
        plugin.trainingIndex = size > 0 ? size - 1 : 0;
    plugin.chooseTrainingRow();
    plugin.saveSettings();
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
        page.addRefusal = nullptr;
    ImGui::InputText("Training Map Name", newTrainingName, sizeof newTrainingName);
    if (ImGui::Button("Add Training Map"))
        addTrainingMap(plugin);
    tooltipWhenHovered(kAddTip);
    if (page.addRefusal)
        ImGui::TextUnformatted(page.addRefusal);
    if (!trainingPicker)
        return;
    if (ImGui::Button("Remove Training Map"))
        removeTrainingMap(plugin);
    tooltipWhenHovered(kRemoveTip);
    if (page.removeRefusal)
        ImGui::TextUnformatted(page.removeRefusal);
}

}  // namespace settings_page
