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
// An open list draws only the rows in view, so a row is looked for view by
// view, the list scrolled as a user would scroll it; a row wanted by its
// position is found by the id the page gives it.
#include "host_program/ui_driver.h"
#include "host_program/imgui_compat.h"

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
constexpr int kMaxListPages = 1000000; // most views of a picker's list looked through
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
ImGuiID comboPopupId(ImGuiID comboId) { return imgui_compat::comboPopupId(comboId); }

struct Driver;
// "; it shows: ..." with the labels of the items `window` shows, for an error.
std::string shownLabelsNote(Driver& d, ImGuiWindow* window);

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

    // The same, for an item known only by where it is: whatever item of
    // `window` lies under the pointer is clicked.
    bool clickIn(const ImRect& rect, const ImGuiWindow* window)
    {
        moveMouse(rect.GetCenter());
        const ImGuiContext& g = *GImGui;
        if (g.HoveredWindow != window || g.HoveredId == 0)
            return false;
        return click(rect, g.HoveredId);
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
        *error = "no \"" + label + "\" on the page" + shownLabelsNote(*this, window);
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
        if (imgui_compat::glyphVisible(glyph))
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
        if (imgui_compat::glyphVisible(*glyph))
            appendUtf8(out, static_cast<ImWchar>(glyph->Codepoint));
        else
            out.append(static_cast<std::size_t>(std::max(0L, std::lround(glyph->AdvanceX / space))), ' ');
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The texts `window` shows, each a run of glyphs no more than about a space
// apart, top to bottom and left to right.
std::vector<std::string> shownRuns(const ImGuiWindow& window)
{
    std::vector<ShownGlyph> glyphs = glyphsIn(*window.DrawList, window.Rect());
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const ShownGlyph& a, const ShownGlyph& b) {
        if (std::fabs(a.y - b.y) >= 1.0f)
            return a.y < b.y;
        return a.x < b.x;
    });
    const float space = spaceAdvance();
    std::vector<std::string> runs;
    float lineY = 0.0f, pen = 0.0f;
    for (const ShownGlyph& g : glyphs) {
        if (runs.empty() || std::fabs(g.y - lineY) >= 1.0f || g.x - pen > space * 1.5f) {
            runs.emplace_back();
            lineY = g.y;
        } else if (const long blanks = std::lround((g.x - pen) / space); blanks > 0) {
            runs.back().append(static_cast<std::size_t>(blanks), ' ');
        }
        appendUtf8(runs.back(), g.codepoint);
        pen = g.x + g.advance;
    }
    return runs;
}

// Of the texts shown, those that are the label of an item there: what a user
// could name in a `ui` line in this frame.
std::string shownLabelsNote(Driver& d, ImGuiWindow* window)
{
    std::string note;
    for (const std::string& text : shownRuns(*window)) {
        ImRect rect;
        if (!d.locate(window, pageItemId(window, text), &rect))
            continue;
        note += (note.empty() ? "; it shows: \"" : ", \"") + text + "\"";
    }
    return note.empty() ? "; it shows no item" : note;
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

// Where the open list's rows stand after the last frame, as the page lays
// them out: the filter field, then one row per text line, only those in view
// drawn. Row k (counted among the rows shown) has its top at top + k * pitch.
struct ListRows {
    float top = 0.0f;
    float pitch = 0.0f;
    float height = 0.0f;  // of a row's text
    ImRect view;

    ImRect row(int shown) const
    {
        const float y = top + static_cast<float>(shown) * pitch;
        return ImRect(view.Min.x, y, view.Max.x, y + height);
    }
    bool inView(const ImRect& rect) const { return rect.Min.y >= view.Min.y && rect.Max.y <= view.Max.y; }
    // For an item's own rectangle, which reaches into the spacing around
    // its row: whether the row's text line is wholly in view.
    bool lineInView(const ImRect& item) const
    {
        const float middle = item.GetCenter().y;
        return inView(ImRect(item.Min.x, middle - height * 0.5f, item.Max.x, middle + height * 0.5f));
    }
    // The rows wholly in view, first and one past the last.
    std::pair<int, int> shownInView() const
    {
        int first = std::max(0, static_cast<int>(std::ceil((view.Min.y - top) / pitch)));
        int end = first;
        while (inView(row(end)))
            ++end;
        return {first, end};
    }
};

ListRows listRows(const ImGuiWindow* list)
{
    const ImGuiContext& g = *GImGui;
    ListRows rows;
    rows.height = g.FontSize;
    rows.pitch = g.FontSize + g.Style.ItemSpacing.y;
    rows.top = list->DC.CursorStartPos.y + g.FontSize + g.Style.FramePadding.y * 2.0f + g.Style.ItemSpacing.y;
    rows.view = list->InnerClipRect;
    return rows;
}

// The id the page gives the row at `position` of the full list: its position
// pushed on the list's id stack, then the row's own hidden label.
ImGuiID rowId(const ImGuiWindow* list, int position)
{
    const ImGuiID seed = ImHashData(&position, sizeof position, list->ID);
    return ImHashStr("##row", 0, seed);
}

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

// Scrolls the open list so that its content at `y` (from the top of the
// scrolled area) is at the top of the view, and draws the frame.
void scrollListTo(Driver& d, ImGuiWindow* list, float y)
{
    ImGui::SetScrollY(list, std::max(0.0f, y));
    d.frame();
}

// Looks through the open list view by view from its top, as a user scrolls
// it; `found` is asked after each view is drawn.
template <class Found>
bool throughTheList(Driver& d, ImGuiWindow* list, Found found)
{
    scrollListTo(d, list, 0.0f);
    for (int page = 0; page < kMaxListPages && openListWindow() == list; ++page) {
        if (found())
            return true;
        if (list->Scroll.y >= list->ScrollMax.y)
            return false;
        // One row of the view stays in the next one: none is skipped.
        const ListRows rows = listRows(list);
        const float step = std::max(rows.pitch, std::floor(rows.view.GetHeight() / rows.pitch - 1.0f) * rows.pitch);
        scrollListTo(d, list, list->Scroll.y + step);
    }
    return false;
}

// Clicks the row at `position` of the full list, when it is one the list
// shows. The rows drawn are those in view, so the list is scrolled first to
// where the row stands when the filter hides nothing, then, if it is not
// there, looked through from the top.
bool clickRowAt(Driver& d, ImGuiWindow* list, int position)
{
    const ImGuiID id = rowId(list, position);
    const auto clickIfDrawn = [&] {
        ImRect rect;
        if (!d.locate(list, id, &rect) || !listRows(list).lineInView(rect))
            return false;
        return d.click(rect, id);
    };
    const ListRows rows = listRows(list);
    const float contentTop = rows.top + list->Scroll.y;  // the first row's top, unscrolled
    scrollListTo(d, list, contentTop - rows.view.Min.y + static_cast<float>(position) * rows.pitch);
    if (clickIfDrawn())
        return true;
    return throughTheList(d, list, clickIfDrawn);
}

// Clicks the first row in the list whose text reads `text`.
bool clickRowShowing(Driver& d, ImGuiWindow* list, const std::string& text)
{
    return throughTheList(d, list, [&] {
        const ListRows rows = listRows(list);
        const auto [first, end] = rows.shownInView();
        for (int shown = first; shown < end; ++shown) {
            const ImRect rect = rows.row(shown);
            if (textOf(glyphsIn(*list->DrawList, rect), rowTextStart(list)) == text)
                return d.clickIn(rect, list);
        }
        return false;
    });
}

// Finds the row wanted in the open list, among the rows it shows, and
// clicks it.
bool clickRow(Driver& d, const std::string& label, const RowWanted& wanted, std::string* error)
{
    ImGuiWindow* list = openListWindow();
    if (!list) {
        *error = "the list of \"" + label + "\" is not open";
        return false;
    }
    d.frame();  // the list takes the focus on the frame after it opens
    const bool clicked =
        wanted.position >= 0 ? clickRowAt(d, list, wanted.position) : clickRowShowing(d, list, wanted.text);
    if (clicked)
        return true;
    *error = "no row " + (wanted.position >= 0 ? "#" + std::to_string(wanted.position) : "\"" + wanted.text + "\"") +
             " in \"" + label + "\"";
    return false;
}

// The item LABEL drawn in the open list (its filter), brought into view.
bool findListItem(Driver& d, const std::string& label, ImGuiID* id, ImRect* rect)
{
    ImGuiWindow* list = openListWindow();
    if (!list)
        return false;
    scrollListTo(d, list, 0.0f);
    *id = pageItemId(list, label);
    return d.locate(list, *id, rect);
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

    // Every line draws at least one frame, a wrong one as well. The usage
    // says how to mend the two slips that are easy to make: an unclosed
    // quote, and a name with spaces left unquoted.
    const auto usage = [&](const std::string& text) {
        d.frame();
        *error = "usage: ui " + text;
        if (std::count(args.begin(), args.end(), '"') % 2 != 0)
            *error += "; a double quote is not closed";
        return false;
    };
    // A name with spaces left unquoted: say so, with the line as it would read.
    const auto unquoted = [&](const std::string& text, const std::string& before, const std::string& first) {
        usage(text);
        std::string more(rest);
        more.erase(0, more.find_first_not_of(' '));
        *error += std::string("; a ") + (verb == "pick" ? "label or row" : "label") +
                  " with spaces goes in double quotes: ui " + verb + " " + before + "\"" + first + " " + more + "\"";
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
        if (!takeWord(rest, &label))
            return usage(verb + " LABEL");
        if (!nothingLeft(rest))
            return unquoted(verb + " LABEL", "", label);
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
        // A field of the open list (its filter) is typed into with the list
        // left open; any other item closes it first.
        ImGuiID id = 0;
        ImRect rect;
        if (d.anyPickerOpen() && findListItem(d, label, &id, &rect)) {
            if (!d.click(rect, id)) {
                *error = "\"" + label + "\" cannot be reached with the mouse";
                return false;
            }
        } else if (!d.clickPageItem(label, &id, error)) {
            return false;
        }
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
        if (!takeWord(rest, &label) || !takeWord(rest, &row, &quoted))
            return usage("pick LABEL ROW");
        if (!nothingLeft(rest))
            return unquoted("pick LABEL ROW", (label.find(' ') != std::string::npos ? "\"" + label + "\"" : label) + " ",
                            row);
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
