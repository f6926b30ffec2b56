// The host's settings window, drawn headless, and the `ui` console lines.
//
// Index:
//   - Context and frames
//   - Console lines
//   - What the page shows
//
// The rest of the driver stands beside this file, behind
// host_program/ui_driver_internal.h: finding items and driving input (mouse,
// keys, the pickers' lists) in ui_input.cpp, and reading the screen in
// ui_screen.cpp.
#include "host_program/ui_driver_internal.h"
#include "host_program/console_words.h"

#include <charconv>
#include <cstdint>
#include <string_view>

using namespace ui_internal;

namespace {

constexpr float kDeltaTime = 1.0f / 60.0f;
constexpr int kMaxFrames = 100000;   // most frames one `ui frame` line draws
// The settings window: placed and sized once for all, large enough for the
// whole page, since an item out of its window's view cannot be hovered.
const ImVec2 kSettingsPos(12.0f, 12.0f);
const ImVec2 kSettingsSize(520.0f, 696.0f);

}  // namespace

//-----------------------------------------------------------------------------
// Context and frames
//-----------------------------------------------------------------------------

UiDriver::UiDriver(PageSource page, Say say) : state_(std::make_unique<State>())
{
    state_->page = std::move(page);
    state_->say = std::move(say);
    ImGuiContext* previous = ImGui::GetCurrentContext();
    state_->context = ImGui::CreateContext();
    // Made current only when no other context was: set up this one.
    ImGui::SetCurrentContext(state_->context);
    ImGuiIO& io = ImGui::GetIO();
    // The plugin keeps its files in the working directory; the host leaves
    // nothing of its own there.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    io.DisplaySize = ImVec2(kDisplayWidth, kDisplayHeight);
    // Headless key codes: each key is its own index. A windowing backend
    // replaces the map with its own codes; the input (ui_input.cpp) goes
    // through it.
    for (int key = 0; key < ImGuiKey_COUNT; ++key)
        io.KeyMap[key] = key;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    if (previous)
        ImGui::SetCurrentContext(previous);
}

UiDriver::~UiDriver() { ImGui::DestroyContext(state_->context); }

ImGuiContext* UiDriver::context() const
{
    ImGui::SetCurrentContext(state_->context);
    return state_->context;
}

void UiDriver::drawSettingsWindow()
{
    BakkesMod::Plugin::PluginSettingsWindow* page = state_->page ? state_->page() : nullptr;
    const std::string title = (page ? page->pluginName() : std::string("Plugins")) + kSettingsId;
    ImGui::SetNextWindowPos(kSettingsPos, ImGuiCond_Always);
    ImGui::SetNextWindowSize(kSettingsSize, ImGuiCond_Always);
    ImGui::Begin(title.c_str(), nullptr,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings);
    if (page) {
        // Handed over every frame: a plugin reloaded since the last one is a
        // fresh module that has no context yet.
        page->attachImGuiContext(reinterpret_cast<std::uintptr_t>(state_->context));
        page->drawSettingsPage();
    }
    ImGui::End();
}

void UiDriver::frame()
{
    ImGui::SetCurrentContext(state_->context);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(kDisplayWidth, kDisplayHeight);
    io.DeltaTime = kDeltaTime;
    io.MousePos = state_->mouse;
    io.MouseDown[0] = state_->mouseDown;
    ImGui::NewFrame();
    drawSettingsWindow();
    ImGui::Render();
}

//-----------------------------------------------------------------------------
// Console lines
//-----------------------------------------------------------------------------

namespace {

// One `ui` line being run: the whole line, what is left of it past the
// words taken, and how it answers. Every line draws at least one frame, a
// wrong one as well.
struct UiLine {
    Driver d;
    const UiDriver::Say& say;
    std::string_view args;
    std::string_view rest;
    std::string verb;
    std::string* error;

    // The usage says how to mend the two slips that are easy to make: an
    // unclosed quote, and a name with spaces left unquoted (unquoted()).
    bool usage(const std::string& text)
    {
        d.frame();
        *error = "usage: ui " + text + unclosedQuoteNote(args);
        return false;
    }

    // A name with spaces left unquoted: says so, with the line as it would read.
    bool unquoted(const std::string& text, const std::string& before, const std::string& first)
    {
        usage(text);
        const std::string more(skipBlanks(rest));
        *error += std::string("; a ") + (verb == "pick" ? "label or row" : "label") +
                  " with spaces goes in double quotes: ui " + verb + " " + before + "\"" + first + " " + more + "\"";
        return false;
    }

    // Says the tooltips showing after one more frame: a tooltip shows from
    // the second frame under the pointer, the first one only measures it.
    bool sayTooltips()
    {
        d.frame();
        for (const std::string& text : shownTooltips())
            say("tooltip: " + text);
        return true;
    }
};

// The ROW of `pick` and `hover`: what it shows, or #N.
bool rowWanted(const std::string& row, bool quoted, RowWanted* wanted)
{
    if (quoted || row.size() < 2 || row[0] != '#') {
        wanted->text = shownForm(row);
        return true;
    }
    const auto [end, ec] = std::from_chars(row.data() + 1, row.data() + row.size(), wanted->position);
    return ec == std::errc() && end == row.data() + row.size() && wanted->position >= 0;
}

// ui frame [N]
bool frameLine(UiLine& line)
{
    std::string count;
    int n = 1;
    if (takeWord(line.rest, &count)) {
        const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), n);
        if (ec != std::errc() || end != count.data() + count.size() || n < 1 || n > kMaxFrames)
            return line.usage("frame [N], N from 1 to 100000");
    }
    if (!nothingLeft(line.rest))
        return line.usage("frame [N]");
    for (int i = 0; i < n; ++i)
        line.d.frame();
    return true;
}

// ui close
bool closeLine(UiLine& line)
{
    if (!nothingLeft(line.rest))
        return line.usage("close");
    if (line.d.anyPickerOpen())
        line.d.tap(ImGuiKey_Escape);
    else
        line.d.frame();
    return true;
}

// ui hover LABEL ROW: a row of the picker LABEL, as `pick` finds it.
bool hoverRow(UiLine& line, const std::string& label, const std::string& row, bool quoted)
{
    RowWanted wanted;
    if (!rowWanted(row, quoted, &wanted))
        return line.usage("hover LABEL [ROW], ROW a text or #N");
    if (!openPicker(line.d, label, line.error) || !clickRow(line.d, label, wanted, line.error, RowAction::hover))
        return false;
    return line.sayTooltips();
}

// ui click LABEL, ui hover LABEL [ROW], ui open LABEL
bool pointLine(UiLine& line)
{
    std::string label;
    if (!takeWord(line.rest, &label))
        return line.usage(line.verb + " LABEL");
    std::string row;
    bool quoted = false;
    if (std::string_view more = line.rest;
        line.verb == "hover" && takeWord(more, &row, &quoted) && nothingLeft(more))
        return hoverRow(line, label, row, quoted);
    if (!nothingLeft(line.rest))
        return line.unquoted(line.verb + " LABEL", "", label);
    Driver& d = line.d;
    if (line.verb == "open") {
        if (!openPicker(d, label, line.error))
            return false;
        d.frame();
        return true;
    }
    ImGuiID id = 0;
    if (line.verb == "click")
        return d.clickPageItem(label, &id, line.error);
    ImRect rect;
    if (!d.findPageItem(label, &id, &rect, line.error))
        return false;
    d.moveMouse(rect.GetCenter());
    return line.sayTooltips();
}

// Clicks into the text field LABEL: a field of the open list (its filter)
// with the list left open, any other item after closing it.
bool clickField(UiLine& line, const std::string& label)
{
    Driver& d = line.d;
    ImGuiID id = 0;
    ImRect rect;
    if (d.anyPickerOpen() && findListItem(d, label, &id, &rect)) {
        if (!d.click(rect, id)) {
            *line.error = "\"" + label + "\" cannot be reached with the mouse";
            return false;
        }
    } else if (!d.clickPageItem(label, &id, line.error)) {
        return false;
    }
    if (GImGui->ActiveId != id) {
        *line.error = "\"" + label + "\" is not a text field";
        return false;
    }
    return true;
}

// ui type LABEL TEXT: TEXT is everything after the label and one blank, as
// it stands, typed over what the field held.
bool typeLine(UiLine& line)
{
    std::string label;
    if (!takeWord(line.rest, &label))
        return line.usage("type LABEL TEXT");
    const std::string_view rest = line.rest;
    if (!rest.empty() && kBlanks.find(rest.front()) == std::string_view::npos)
        return line.usage("type LABEL TEXT");
    const std::string text(rest.empty() ? std::string_view() : rest.substr(1));
    if (!clickField(line, label))
        return false;
    Driver& d = line.d;
    d.chord(ImGuiKey_A);  // select all, then type over it
    if (text.empty()) {
        d.tap(ImGuiKey_Delete);
    } else {
        ImGui::GetIO().AddInputCharactersUTF8(text.c_str());
        d.frame();
    }
    d.tap(ImGuiKey_Enter);  // leave the field
    return true;
}

// ui pick LABEL ROW
bool pickLine(UiLine& line)
{
    std::string label, row;
    bool quoted = false;
    if (!takeWord(line.rest, &label) || !takeWord(line.rest, &row, &quoted))
        return line.usage("pick LABEL ROW");
    if (!nothingLeft(line.rest))
        return line.unquoted("pick LABEL ROW",
                             (label.find(' ') != std::string::npos ? "\"" + label + "\"" : label) + " ", row);
    RowWanted wanted;
    if (!rowWanted(row, quoted, &wanted))
        return line.usage("pick LABEL ROW, ROW a text or #N");
    if (!openPicker(line.d, label, line.error))
        return false;
    return clickRow(line.d, label, wanted, line.error);
}

// ui text: what the page drew in one frame, the settings window, then its open list.
bool textLine(UiLine& line)
{
    if (!nothingLeft(line.rest))
        return line.usage("text");
    line.d.frame();
    const ImGuiWindow* const windows[] = {line.d.settings(), openListWindow()};
    for (const ImGuiWindow* window : windows)
        for (const std::string& text : window ? drawnRuns(*window) : std::vector<std::string>())
            line.say("text: " + text);
    return true;
}

struct UiVerb {
    const char* verb;
    bool (*run)(UiLine& line);
};

constexpr UiVerb kVerbs[] = {
    {"frame", frameLine}, {"close", closeLine}, {"click", pointLine}, {"hover", pointLine},
    {"open", pointLine},  {"type", typeLine},   {"pick", pickLine},   {"text", textLine},
};

}  // namespace

bool UiDriver::run(const std::string& args, std::string* error)
{
    ImGui::SetCurrentContext(state_->context);
    UiLine line{Driver{*this, state_->mouse, state_->mouseDown}, state_->say, args, args, {}, error};
    takeWord(line.rest, &line.verb);
    for (const UiVerb& verb : kVerbs)
        if (line.verb == verb.verb)
            return verb.run(line);
    return line.usage("frame|click|type|pick|open|close|hover|text ...");
}

//-----------------------------------------------------------------------------
// What the page shows
//-----------------------------------------------------------------------------

std::optional<std::string> UiDriver::shownIn(const std::string& label)
{
    ImGui::SetCurrentContext(state_->context);
    Driver d{*this, state_->mouse, state_->mouseDown};
    ImGuiWindow* window = d.settings();
    ImRect rect;
    if (!d.locate(window, pageItemId(window, label), &rect))
        return std::nullopt;
    return textOf(glyphsIn(*window->DrawList, rect), std::floor(rect.Min.x + GImGui->Style.FramePadding.x));
}

std::optional<std::string> UiDriver::shownRows()
{
    ImGui::SetCurrentContext(state_->context);
    const ImGuiWindow* list = openListWindow();
    if (!list)
        return std::nullopt;
    // The rows only, not the filter field above them.
    ImRect area = list->InnerClipRect;
    area.Min.y = std::max(area.Min.y, listRows(list).top);
    return textOf(glyphsIn(*list->DrawList, area), rowTextStart(list));
}

std::optional<std::string> UiDriver::focusedRow()
{
    ImGui::SetCurrentContext(state_->context);
    const ImGuiContext& g = *GImGui;
    ImGuiWindow* list = openListWindow();
    if (!list || g.NavWindow != list || g.NavId == 0 || !g.NavIdIsAlive)
        return std::nullopt;
    const ImRect rect = ImGui::WindowRectRelToAbs(list, list->NavRectRel[ImGuiNavLayer_Main]);
    if (!listRows(list).lineInView(rect))
        return std::nullopt;
    return textOf(glyphsIn(*list->DrawList, rect), rowTextStart(list));
}

std::string UiDriver::shownPage()
{
    ImGui::SetCurrentContext(state_->context);
    Driver d{*this, state_->mouse, state_->mouseDown};
    d.frame();
    const ImGuiWindow* window = d.settings();
    return textOf(glyphsIn(*window->DrawList, window->Rect()));
}
