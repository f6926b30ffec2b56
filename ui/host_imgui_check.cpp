// The layout check of the host's Dear ImGui context (ui/host_imgui_check.h).
//
// Index:
//   - Reading the host's memory
//   - The facts
//   - The page's gate
#include "ui/host_imgui_check.h"

#include "plugin/log.h"
#include "plugin/settings_page_state.h"
#include "ui/host_memory.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

//-----------------------------------------------------------------------------
// Reading the host's memory
//-----------------------------------------------------------------------------

// Bounds that no context of any layout exceeds: beyond them the numbers read
// are not what they are taken for.
constexpr int kMostFonts = 1024;
constexpr int kDeepestWindowStack = 1 << 16;
constexpr std::size_t kLongestWindowName = 1 << 16;
// Reads stay inside one block of this size at a time: a page of memory is at
// least this large, so a string that ends just before a missing page is read
// whole.
constexpr std::size_t kBlock = 4096;

// The value of type T at `offset` bytes into the host's object at `object`.
template <typename T>
bool readAt(const void* object, std::size_t offset, T& out)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return readHostMemory(static_cast<const char*>(object) + offset, &out, sizeof out);
}

// An ImVector<T> at `offset` into `object`: its length and where its items are.
template <typename T>
bool readVectorAt(const void* object, std::size_t offset, int& size, const T*& items)
{
    using Vector = ImVector<T>;
    const char* vector = static_cast<const char*>(object) + offset;
    T* data = nullptr;
    if (!readAt(vector, offsetof(Vector, Size), size) || !readAt(vector, offsetof(Vector, Data), data))
        return false;
    items = data;
    return true;
}

// A zero-terminated string, at most kLongestWindowName bytes before its end.
bool readString(const char* at, std::string& out)
{
    out.clear();
    char block[kBlock];
    while (out.size() < kLongestWindowName) {
        const auto address = reinterpret_cast<std::uintptr_t>(at);
        const std::size_t length = kBlock - address % kBlock;  // to the end of this block
        if (!readHostMemory(at, block, length))
            return false;
        const void* end = std::memchr(block, '\0', length);
        if (end) {
            out.append(block, static_cast<const char*>(end) - block);
            return true;
        }
        out.append(block, length);
        at += length;
    }
    return false;
}

//-----------------------------------------------------------------------------
// The facts
//-----------------------------------------------------------------------------

// What the window stack holds: the window itself up to 1.7x, a record
// whose member Window is the window from 1.80 on.
using WindowStackEntry = std::remove_cvref_t<decltype(*std::declval<ImGuiContext&>().CurrentWindowStack.Data)>;

// A template, so that only the branch of this release is compiled.
template <typename Entry>
bool readWindowStackEntry(const Entry* entry, const ImGuiWindow*& window)
{
    ImGuiWindow* read = nullptr;
    bool ok = false;
    if constexpr (std::is_pointer_v<Entry>)
        ok = readAt(entry, 0, read);
    else
        ok = readAt(entry, offsetof(Entry, Window), read);
    window = read;
    return ok;
}

}  // namespace

const char* hostContextMisfit(const ImGuiContext* g)
{
    if (!g)
        return "there is no context";
    // Read as a byte: memory of another layout need not hold a valid bool.
    unsigned char initialized = 0;
    if (!readAt(g, offsetof(ImGuiContext, Initialized), initialized) || initialized != 1)
        return "the context does not say it is initialised";

    ImFontAtlas* atlas = nullptr;
    if (!readAt(g, offsetof(ImGuiContext, IO) + offsetof(ImGuiIO, Fonts), atlas) || !atlas)
        return "the IO has no font atlas";
    int fontCount = 0;
    ImFont* const* fonts = nullptr;
    if (!readVectorAt(atlas, offsetof(ImFontAtlas, Fonts), fontCount, fonts) || fontCount < 1 ||
        fontCount > kMostFonts || !fonts)
        return "the IO's font atlas has no fonts";
    std::vector<ImFont*> atlasFonts(static_cast<std::size_t>(fontCount));
    if (!readHostMemory(fonts, atlasFonts.data(), atlasFonts.size() * sizeof(ImFont*)))
        return "the IO's font atlas's fonts cannot be read";
    ImFont* font = nullptr;
    if (!readAt(g, offsetof(ImGuiContext, Font), font) || !font)
        return "there is no current font";
    bool inAtlas = false;
    for (const ImFont* f : atlasFonts)
        inAtlas = inAtlas || f == font;
    if (!inAtlas)
        return "the current font is not one of the IO's font atlas's fonts";
    ImFontAtlas* container = nullptr;
    if (!readAt(font, offsetof(ImFont, ContainerAtlas), container) || container != atlas)
        return "the current font is not of the IO's font atlas";

    int depth = 0;
    const WindowStackEntry* stack = nullptr;
    if (!readVectorAt(g, offsetof(ImGuiContext, CurrentWindowStack), depth, stack) || depth < 1 ||
        depth > kDeepestWindowStack || !stack)
        return "no window is being drawn";
    const ImGuiWindow* top = nullptr;
    if (!readWindowStackEntry(stack + (depth - 1), top) || !top)
        return "the top of the window stack cannot be read";
    ImGuiWindow* window = nullptr;
    if (!readAt(g, offsetof(ImGuiContext, CurrentWindow), window) || window != top)
        return "the current window is not the top of the window stack";
    char* name = nullptr;
    ImGuiID id = 0;
    std::string nameText;
    if (!readAt(window, offsetof(ImGuiWindow, Name), name) || !name || !readAt(window, offsetof(ImGuiWindow, ID), id) ||
        !readString(name, nameText))
        return "the current window's name cannot be read";
    if (ImHashStr(nameText.c_str(), 0, 0) != id)
        return "the current window's ID is not the hash of its name";
    return nullptr;
}

//-----------------------------------------------------------------------------
// The page's gate
//-----------------------------------------------------------------------------

bool pageMayDrawOn(HostContextCheck& check, const ImGuiContext* context)
{
    if (context != check.context) {
        check.fits = hostContextMisfit(context) == nullptr;
        check.context = context;
    }
    if (!check.fits && !check.told) {
        check.told = true;
        logLine(kHostImguiMismatch);
    }
    return check.fits;
}
