// The host's settings window, drawn headless, and the `ui` console lines.
//
// Index:
//   - Context and frames
//   - Input: mouse, keys, characters
//   - Finding items
//   - Reading the screen
//   - Pickers
//   - Console lines
//
// Every `ui` line acts through Dear ImGui's own input: the mouse is moved
// over an item and pressed and released, keys go down and up, characters are
// queued as typed. Nothing here reaches into the plugin; what the host learns
// about the page it learns from Dear ImGui's state after a frame:
//   - where an item is, and whether it was drawn at all: Dear ImGui records,
//     every frame, the rectangle of the item holding the navigation focus and
//     whether that item was submitted. Giving an item the focus (unshown, and
//     without moving the mouse) and drawing a frame finds it by its id, which
//     the host computes from the label as the page's own window does;
//   - what it says: the glyphs in a window's draw list, read back through the
//     font's atlas coordinates. This is what the user sees, so a row is found
//     by the text it shows and a tooltip is printed as it reads.
#include "sim/ui_driver.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr float kDeltaTime = 1.0f / 60.0f;
constexpr int kMaxFrames = 100000;   // most frames one `ui frame` line draws
constexpr int kMaxRowSteps = 100000; // most rows a picker's list is walked through
// The settings window: placed and sized once for all, large enough for the
// whole page, since an item out of its window's view cannot be hovered.
constexpr const char* kSettingsId = "###settings";
const ImVec2 kSettingsPos(12.0f, 12.0f);
const ImVec2 kSettingsSize(520.0f, 696.0f);

}  // namespace

struct UiDriver::State {
    PageSource page;
    Say say;
    ImGuiContext* context = nullptr;
    ImVec2 mouse{-FLT_MAX, -FLT_MAX};
    bool mouseDown = false;
};

//-----------------------------------------------------------------------------
// Context and frames
//-----------------------------------------------------------------------------

UiDriver::UiDriver(PageSource page, Say say) : state_(std::make_unique<State>())
{
    state_->page = std::move(page);
    state_->say = std::move(say);
    ImGuiContext* previous = ImGui::GetCurrentContext();
    state_->context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // The plugin keeps its files in the working directory; the host leaves
    // nothing of its own there.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    io.DisplaySize = ImVec2(kDisplayWidth, kDisplayHeight);
    // Headless key codes: each key is its own index. A windowing backend
    // replaces the map with its own codes; the input below goes through it.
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

namespace {

//-----------------------------------------------------------------------------
// Input: mouse, keys, characters
//-----------------------------------------------------------------------------

ImGuiWindow* settingsWindow() { return ImGui::FindWindowByName(kSettingsId); }

// The id the page's window gives an item with this label.
ImGuiID pageItemId(const ImGuiWindow* window, const std::string& label)
{
    return ImHashStr(label.c_str(), label.size(), window->ID);
}

// Dear ImGui's id for the list of the combo `comboId`.
ImGuiID comboPopupId(ImGuiID comboId) { return ImHashStr("##ComboPopup", 0, comboId); }

void setKey(ImGuiKey key, bool down)
{
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[io.KeyMap[key]] = down;
}

// Small steps of input, each drawing its frames through the driver.
struct Driver {
    UiDriver& ui;
    ImVec2& mouse;
    bool& mouseDown;

    void frame() { ui.frame(); }

    // Hover follows a mouse that moved: after keyboard navigation Dear ImGui
    // ignores a pointer that stays put, as it would a resting hand.
    void moveMouse(ImVec2 to)
    {
        if (mouse.x == to.x && mouse.y == to.y) {
            mouse = ImVec2(to.x + 1.0f, to.y + 1.0f);
            frame();
        }
        mouse = to;
        frame();
    }

    // Hover, press, release: a click, acted on at the release. False when
    // something else lies under the pointer (a list, a tooltip).
    bool click(const ImRect& rect, ImGuiID id)
    {
        moveMouse(rect.GetCenter());
        if (GImGui->HoveredId != id)
            return false;
        mouseDown = true;
        frame();
        mouseDown = false;
        frame();
        return true;
    }

    // Down for one frame; up from the next frame on.
    void tap(ImGuiKey key)
    {
        setKey(key, true);
        frame();
        setKey(key, false);
    }

    void chord(ImGuiKey key)  // Ctrl + key
    {
        ImGui::GetIO().KeyCtrl = true;
        tap(key);
        ImGui::GetIO().KeyCtrl = false;
    }

    //-------------------------------------------------------------------------
    // Finding items
    //-------------------------------------------------------------------------

    ImGuiWindow* settings()
    {
        if (ImGuiWindow* window = settingsWindow())
            return window;
        frame();
        return settingsWindow();
    }

    // Draws one frame with the focus on `id` in `window`; the item's
    // rectangle when it was drawn in that frame.
    bool locate(ImGuiWindow* window, ImGuiID id, ImRect* rect)
    {
        const ImGuiContext& g = *GImGui;
        // A window that has just appeared or got the focus back gets its
        // default focus at the start of the next frame, over ours: once more.
        for (int attempt = 0; attempt < 2; ++attempt) {
            ImGui::SetFocusID(id, window);
            frame();
            if (g.NavId == id && g.NavIdIsAlive) {
                *rect = ImGui::WindowRectRelToAbs(window, window->NavRectRel[ImGuiNavLayer_Main]);
                return true;
            }
            if (g.NavId == id)
                return false;  // ours held, and no such item was drawn
        }
        return false;
    }

    bool anyPickerOpen() const { return GImGui->OpenPopupStack.Size > 0; }

    // A click elsewhere would close an open list; Escape does it without
    // touching anything under the pointer.
    void closePicker()
    {
        if (!anyPickerOpen())
            return;
        tap(ImGuiKey_Escape);
    }

    // Closes an open list, then finds the page item LABEL.
    bool findPageItem(const std::string& label, ImGuiID* id, ImRect* rect, std::string* error)
    {
        closePicker();
        ImGuiWindow* window = settings();
        *id = pageItemId(window, label);
        if (locate(window, *id, rect))
            return true;
        *error = "no \"" + label + "\" on the page";
        return false;
    }

    // Finds the page item LABEL and clicks it with the mouse.
    bool clickPageItem(const std::string& label, ImGuiID* id, std::string* error)
    {
        ImRect rect;
        if (!findPageItem(label, id, &rect, error))
            return false;
        if (click(rect, *id))
            return true;
        *error = "\"" + label + "\" cannot be reached with the mouse";
        return false;
    }
};

//-----------------------------------------------------------------------------
// Reading the screen
//-----------------------------------------------------------------------------

struct ShownGlyph {
    ImWchar codepoint;
    float x, y;     // pen position: where the glyph's cell starts
    float advance;
};

const ImFont* shownFont() { return ImGui::GetIO().Fonts->Fonts[0]; }

float fontScale() { return GImGui->FontSize > 0.0f ? GImGui->FontSize / shownFont()->FontSize : 1.0f; }

// The glyphs drawn into `list` whose cell starts inside `area`. Text is drawn
// as one quad per visible glyph, its corners carrying the glyph's atlas
// coordinates in a fixed order; no other shape uses those coordinates.
std::vector<ShownGlyph> glyphsIn(const ImDrawList& list, const ImRect& area)
{
    const ImFont* font = shownFont();
    const float scale = fontScale();
    std::map<std::pair<float, float>, const ImFontGlyph*> byCorner;
    for (const ImFontGlyph& glyph : font->Glyphs)
        if (glyph.Visible)
            byCorner.emplace(std::make_pair(glyph.U0, glyph.V0), &glyph);

    std::vector<ShownGlyph> out;
    const ImDrawVert* v = list.VtxBuffer.Data;
    const int count = list.VtxBuffer.Size;
    for (int i = 0; i + 3 < count;) {
        const auto it = byCorner.find(std::make_pair(v[i].uv.x, v[i].uv.y));
        const ImFontGlyph* glyph = it == byCorner.end() ? nullptr : it->second;
        const bool quad = glyph && v[i + 1].uv.x == glyph->U1 && v[i + 1].uv.y == glyph->V0 &&
                          v[i + 2].uv.x == glyph->U1 && v[i + 2].uv.y == glyph->V1 &&
                          v[i + 3].uv.x == glyph->U0 && v[i + 3].uv.y == glyph->V1;
        if (!quad) {
            ++i;
            continue;
        }
        const float x = v[i].pos.x - glyph->X0 * scale;
        const float y = v[i].pos.y - glyph->Y0 * scale;
        if (x >= area.Min.x - 0.5f && x < area.Max.x && y >= area.Min.y - 0.5f && y < area.Max.y)
            out.push_back({static_cast<ImWchar>(glyph->Codepoint), x, y, glyph->AdvanceX * scale});
        i += 4;
    }
    return out;
}

void appendUtf8(std::string& out, ImWchar c)
{
    char bytes[8];
    const int n = ImTextStrToUtf8(bytes, sizeof bytes, &c, &c + 1);
    out.append(bytes, static_cast<std::size_t>(n));
}

float spaceAdvance()
{
    const ImFontGlyph* space = shownFont()->FindGlyph(' ');
    return (space ? space->AdvanceX : 1.0f) * fontScale();
}

// Lines of text top to bottom. Blank cells between glyphs read as spaces;
// with `startX`, so do blank cells before a line's first glyph.
std::string textOf(std::vector<ShownGlyph> glyphs, std::optional<float> startX = std::nullopt)
{
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const ShownGlyph& a, const ShownGlyph& b) {
        if (std::fabs(a.y - b.y) >= 1.0f)
            return a.y < b.y;
        return a.x < b.x;
    });
    const float space = spaceAdvance();
    std::string out;
    float lineY = 0.0f, pen = 0.0f;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const ShownGlyph& g = glyphs[i];
        if (i == 0 || std::fabs(g.y - lineY) >= 1.0f) {
            if (i != 0)
                out += '\n';
            lineY = g.y;
            pen = startX ? *startX : g.x;
        }
        const long blanks = std::lround((g.x - pen) / space);
        if (blanks > 0)
            out.append(static_cast<std::size_t>(blanks), ' ');
        appendUtf8(out, g.codepoint);
        pen = g.x + g.advance;
    }
    return out;
}

// `text` as the font shows it: characters it has no glyph for read as its
// fallback glyph, invisible ones as blanks; trailing blanks do not show.
std::string shownForm(const std::string& text)
{
    const ImFont* font = shownFont();
    const float space = spaceAdvance() / fontScale();
    std::string out;
    const char* s = text.data();
    const char* end = s + text.size();
    while (s < end) {
        unsigned int c = 0;
        const int n = ImTextCharFromUtf8(&c, s, end);
        s += n > 0 ? n : 1;
        if (c == '\r')
            continue;
        const ImFontGlyph* glyph = font->FindGlyph(static_cast<ImWchar>(c));
        if (!glyph)
            continue;
        if (glyph->Visible)
            appendUtf8(out, static_cast<ImWchar>(glyph->Codepoint));
        else
            out.append(static_cast<std::size_t>(std::max(0L, std::lround(glyph->AdvanceX / space))), ' ');
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The text of every tooltip showing after the last frame.
std::vector<std::string> shownTooltips()
{
    std::vector<std::string> out;
    for (ImGuiWindow* window : GImGui->Windows)
        if ((window->Flags & ImGuiWindowFlags_Tooltip) && window->Active && !window->Hidden)
            out.push_back(textOf(glyphsIn(*window->DrawList, window->Rect())));
    return out;
}

ImGuiWindow* openListWindow()
{
    const ImGuiContext& g = *GImGui;
    return g.OpenPopupStack.Size > 0 ? g.OpenPopupStack.back().Window : nullptr;
}

// Rows start at the list's left edge of content.
float rowTextStart(const ImGuiWindow* list) { return std::floor(list->DC.CursorStartPos.x); }

//-----------------------------------------------------------------------------
// Pickers
//-----------------------------------------------------------------------------

struct RowWanted {
    std::string text;        // as shown
    int position = -1;       // #N
};

// Opens the picker `label` unless its list is open already.
bool openPicker(Driver& d, const std::string& label, std::string* error)
{
    ImGuiWindow* window = d.settings();
    const ImGuiID comboId = pageItemId(window, label);
    const ImGuiID popupId = comboPopupId(comboId);
    if (ImGui::IsPopupOpen(popupId, ImGuiPopupFlags_None))
        return true;
    ImGuiID id = 0;
    if (!d.clickPageItem(label, &id, error))
        return false;
    if (!ImGui::IsPopupOpen(popupId, ImGuiPopupFlags_None)) {
        *error = "\"" + label + "\" is not a picker";
        return false;
    }
    return true;
}

// Walks the open list from its first row with the keyboard, as a user looks
// through it (the list scrolls along), and clicks the row wanted.
bool clickRow(Driver& d, const std::string& label, const RowWanted& wanted, std::string* error)
{
    ImGuiWindow* list = openListWindow();
    if (!list) {
        *error = "the list of \"" + label + "\" is not open";
        return false;
    }
    d.frame();  // the list takes the focus on the frame after it opens
    d.tap(ImGuiKey_Home);
    d.frame();
    const ImGuiContext& g = *GImGui;
    float lastTop = -FLT_MAX;
    for (int position = 0; position < kMaxRowSteps; ++position) {
        if (g.NavWindow != list || g.NavId == 0 || !g.NavIdIsAlive)
            break;
        const ImRect rect = ImGui::WindowRectRelToAbs(list, list->NavRectRel[ImGuiNavLayer_Main]);
        // The list wraps around at its end: a row above the last one seen
        // means every row has been seen.
        const float top = list->NavRectRel[ImGuiNavLayer_Main].Min.y;
        if (top <= lastTop)
            break;
        lastTop = top;
        const bool match = wanted.position >= 0
                               ? position == wanted.position
                               : textOf(glyphsIn(*list->DrawList, rect), rowTextStart(list)) == wanted.text;
        if (match) {
            if (d.click(rect, g.NavId))
                return true;
            *error = "row " + std::to_string(position) + " of \"" + label + "\" cannot be reached with the mouse";
            return false;
        }
        d.tap(ImGuiKey_DownArrow);
        d.frame();
    }
    *error = "no row " + (wanted.position >= 0 ? "#" + std::to_string(wanted.position) : "\"" + wanted.text + "\"") +
             " in \"" + label + "\"";
    return false;
}

//-----------------------------------------------------------------------------
// Console lines
//-----------------------------------------------------------------------------

// The next word of `rest`: a run of characters up to a space, or whatever
// stands between double quotes.
bool takeWord(std::string_view& rest, std::string* word, bool* quoted = nullptr)
{
    const std::size_t from = rest.find_first_not_of(' ');
    if (from == std::string_view::npos) {
        rest = {};
        return false;
    }
    rest.remove_prefix(from);
    if (rest.front() == '"') {
        const std::size_t close = rest.find('"', 1);
        if (close == std::string_view::npos)
            return false;
        *word = std::string(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
        if (quoted)
            *quoted = true;
        return true;
    }
    const std::size_t end = rest.find(' ');
    *word = std::string(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    if (quoted)
        *quoted = false;
    return true;
}

bool nothingLeft(std::string_view rest) { return rest.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

bool UiDriver::run(const std::string& args, std::string* error)
{
    ImGui::SetCurrentContext(state_->context);
    Driver d{*this, state_->mouse, state_->mouseDown};
    std::string_view rest = args;
    std::string verb, label;
    takeWord(rest, &verb);

    // Every line draws at least one frame, a wrong one as well.
    const auto usage = [&](const char* text) {
        d.frame();
        *error = std::string("usage: ui ") + text;
        return false;
    };

    if (verb == "frame") {
        std::string count;
        int n = 1;
        if (takeWord(rest, &count)) {
            const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), n);
            if (ec != std::errc() || end != count.data() + count.size() || n < 1 || n > kMaxFrames)
                return usage("frame [N], N from 1 to 100000");
        }
        if (!nothingLeft(rest))
            return usage("frame [N]");
        for (int i = 0; i < n; ++i)
            frame();
        return true;
    }
    if (verb == "close") {
        if (!nothingLeft(rest))
            return usage("close");
        if (d.anyPickerOpen())
            d.tap(ImGuiKey_Escape);
        else
            frame();
        return true;
    }
    if (verb == "click" || verb == "hover" || verb == "open") {
        if (!takeWord(rest, &label) || !nothingLeft(rest))
            return usage((verb + " LABEL").c_str());
        if (verb == "open") {
            if (!openPicker(d, label, error))
                return false;
            frame();
            return true;
        }
        ImGuiID id = 0;
        if (verb == "click")
            return d.clickPageItem(label, &id, error);
        ImRect rect;
        if (!d.findPageItem(label, &id, &rect, error))
            return false;
        // A tooltip shows from the second frame under the pointer: the first
        // one only measures it.
        d.moveMouse(rect.GetCenter());
        frame();
        for (const std::string& text : shownTooltips())
            state_->say("tooltip: " + text);
        return true;
    }
    if (verb == "type") {
        if (!takeWord(rest, &label))
            return usage("type LABEL TEXT");
        // TEXT is everything after the label and one space, as it stands.
        if (!rest.empty() && rest.front() != ' ')
            return usage("type LABEL TEXT");
        const std::string text(rest.empty() ? std::string_view() : rest.substr(1));
        ImGuiID id = 0;
        if (!d.clickPageItem(label, &id, error))
            return false;
        if (GImGui->ActiveId != id) {
            *error = "\"" + label + "\" is not a text field";
            return false;
        }
        d.chord(ImGuiKey_A);  // select all, then type over it
        if (text.empty())
            d.tap(ImGuiKey_Delete);
        else {
            ImGui::GetIO().AddInputCharactersUTF8(text.c_str());
            frame();
        }
        d.tap(ImGuiKey_Enter);  // leave the field
        return true;
    }
    if (verb == "pick") {
        std::string row;
        bool quoted = false;
        if (!takeWord(rest, &label) || !takeWord(rest, &row, &quoted) || !nothingLeft(rest))
            return usage("pick LABEL ROW");
        RowWanted wanted;
        if (!quoted && row.size() > 1 && row[0] == '#') {
            const auto [end, ec] = std::from_chars(row.data() + 1, row.data() + row.size(), wanted.position);
            if (ec != std::errc() || end != row.data() + row.size() || wanted.position < 0)
                return usage("pick LABEL ROW, ROW a text or #N");
        } else {
            wanted.text = shownForm(row);
        }
        if (!openPicker(d, label, error))
            return false;
        return clickRow(d, label, wanted, error);
    }
    return usage("frame|click|type|pick|open|close|hover ...");
}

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
    return textOf(glyphsIn(*list->DrawList, list->InnerClipRect), rowTextStart(list));
}

std::string UiDriver::shownPage()
{
    ImGui::SetCurrentContext(state_->context);
    Driver d{*this, state_->mouse, state_->mouseDown};
    d.frame();
    const ImGuiWindow* window = d.settings();
    return textOf(glyphsIn(*window->DrawList, window->Rect()));
}
