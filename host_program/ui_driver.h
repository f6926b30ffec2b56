// The host's settings window and the `ui` console lines that act on it.
//
// The host owns the Dear ImGui context. Each frame it draws its settings
// window and, inside it, the loaded plugin's settings page. Without a window
// system the frames are headless and the `ui` lines feed them Dear ImGui's
// own input: mouse moves and clicks, keystrokes, typed characters.
//
//   ui frame [N]            draw N frames (default 1)
//   ui click LABEL          click the item whose text is LABEL
//   ui type LABEL TEXT      replace the text field's contents by TEXT, typed
//                           (Filter: the open list's filter, left open)
//   ui pick LABEL ROW       open the picker LABEL and click the row ROW
//   ui open LABEL           open the picker LABEL and leave it open
//   ui close                close the open picker, if any
//   ui hover LABEL          hover LABEL; "tooltip: TEXT" when one shows
//   ui hover LABEL ROW      the same over a row of the picker LABEL's list
//   ui text                 "text: TEXT" for each text the page drew in one
//                           frame, in drawing order, one per run of text
//
// LABEL and ROW may be in double quotes; ROW may be #N, the row at position N
// from 0 in the whole list ("#N" in quotes is a text). A row is matched by
// what it shows, so spaces at the end of a label do not count, and a long
// label by its shortened text; a row that shows greyed text after its label
// (what tells it from rows of the same label) is matched by all it shows or
// by its label alone. Where a text repeats, the first match counts.
// The list is scrolled as needed, and only the rows its filter shows can be
// picked. Before acting on an item of the page, an open picker is closed
// (Escape), as a click elsewhere would; the open list's own filter is the
// exception. Every line draws at least one frame, a wrong one too.
#pragma once

#include "host/plugin.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

struct ImGuiContext;

class UiDriver {
public:
    // `page` gives the loaded plugin's settings window, or null; `say` prints
    // one of the host's own lines.
    using PageSource = std::function<BakkesMod::Plugin::PluginSettingsWindow*()>;
    using Say = std::function<void(const std::string& text)>;

    UiDriver(PageSource page, Say say);
    ~UiDriver();
    UiDriver(const UiDriver&) = delete;
    UiDriver& operator=(const UiDriver&) = delete;

    // Runs one `ui` line, given without its leading "ui ". False, with a
    // message, when the line is wrong or names nothing on the page.
    bool run(const std::string& args, std::string* error);

    // The host's Dear ImGui context (made current by every call here).
    ImGuiContext* context() const;
    // Size of the display the headless frames draw on; the window uses it too.
    static constexpr float kDisplayWidth = 1280.0f;
    static constexpr float kDisplayHeight = 720.0f;

    // Draws the settings window with the plugin's page in it. For a caller
    // that runs its own frames (the windowed host): between NewFrame and Render.
    void drawSettingsWindow();
    // One headless frame with the input as it stands.
    void frame();

    // What the item LABEL shows inside its frame, as a user reads it (a text
    // field's contents, a picker's preview), after one frame; nothing when
    // LABEL is not on the page.
    std::optional<std::string> shownIn(const std::string& label);
    // The text of the open picker's rows in view, top to bottom, one per line.
    std::optional<std::string> shownRows();
    // The text of the open picker's row holding the keyboard focus, when it
    // is in view.
    std::optional<std::string> focusedRow();
    // The text the settings window shows, top to bottom, one line per line of
    // the page, after one frame.
    std::string shownPage();

private:
    struct State;
    std::unique_ptr<State> state_;
};
