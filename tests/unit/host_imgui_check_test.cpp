// The check of the host's Dear ImGui context before the page draws on it
// (ui/host_imgui_check.h): each fact fails on its own, memory that is not
// there fails it without a fault, and the page looks once at each context.
// A host of another release meeting the real module is the scenario
// imgui_mismatch (tests/CMakeLists.txt).
#include "fixture.h"

#include "plugin/settings_page_state.h"
#include "ui/host_imgui_check.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using namespace testing_support;

// Where nothing is ever mapped: the first page of the address space.
const void* const kUnmapped = reinterpret_cast<const void*>(std::uintptr_t{16});

// A context of this module's own release, in a frame, inside the host's
// settings window as the host opens it.
class DrawingContext {
public:
    DrawingContext() : previous_(ImGui::GetCurrentContext()), context_(ImGui::CreateContext())
    {
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800.0f, 600.0f);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        ImGui::NewFrame();
        ImGui::Begin("Kestrune###settings");
    }
    ~DrawingContext()
    {
        ImGui::SetCurrentContext(context_);
        ImGui::End();
        ImGui::EndFrame();
        ImGui::DestroyContext(context_);
        ImGui::SetCurrentContext(previous_);
    }
    ImGuiContext& g() { return *context_; }

private:
    ImGuiContext* previous_;
    ImGuiContext* context_;
};

// A byte-for-byte copy of an object of the host's, to change one field of:
// its pointers still lead to the real objects.
class Copy {
public:
    template <typename T>
    explicit Copy(const T& object) : size_(sizeof(T)), bytes_(new std::max_align_t[sizeof(T) / sizeof(std::max_align_t) + 1])
    {
        std::memcpy(bytes_.get(), &object, size_);
    }
    Copy(const void* object, std::size_t size)
        : size_(size), bytes_(new std::max_align_t[size / sizeof(std::max_align_t) + 1])
    {
        std::memcpy(bytes_.get(), object, size_);
    }
    template <typename V>
    void set(std::size_t offset, V value)
    {
        ASSERT_LE(offset + sizeof value, size_);
        std::memcpy(reinterpret_cast<char*>(bytes_.get()) + offset, &value, sizeof value);
    }
    template <typename T>
    const T* as() const
    {
        return reinterpret_cast<const T*>(bytes_.get());
    }

private:
    std::size_t size_;
    std::unique_ptr<std::max_align_t[]> bytes_;
};

constexpr std::size_t kAtlasOfIO = offsetof(ImGuiContext, IO) + offsetof(ImGuiIO, Fonts);
using Stack = decltype(ImGuiContext::CurrentWindowStack);
using StackEntry = std::remove_cvref_t<decltype(*std::declval<Stack&>().Data)>;

// Where an entry of the window stack names its window: the entry itself up
// to 1.7x, its member Window from 1.80 on. A template, so that only the
// branch of this release is compiled.
template <typename Entry>
std::size_t windowInEntry()
{
    if constexpr (std::is_pointer_v<Entry>)
        return 0;
    else
        return offsetof(Entry, Window);
}

// The window stack of `g` copied, its top entry naming `window` instead.
Copy stackWith(ImGuiContext& g, const void* window)
{
    const Stack& stack = g.CurrentWindowStack;
    Copy copy(stack.Data, sizeof(StackEntry) * static_cast<std::size_t>(stack.Size));
    copy.set(sizeof(StackEntry) * static_cast<std::size_t>(stack.Size - 1) + windowInEntry<StackEntry>(), window);
    return copy;
}

TEST(HostImguiCheck, EachFactFailsOnItsOwnAndNothingThereFaults)
{
    DrawingContext drawing;
    ImGuiContext& g = drawing.g();
    ASSERT_EQ(hostContextMisfit(&g), nullptr) << hostContextMisfit(&g);
    ImGuiWindow* const settings = g.CurrentWindow;
    ASSERT_NE(g.Windows.Size, 1) << "Dear ImGui's own window comes before the host's";
    ImGuiWindow* const other = g.Windows[0] == settings ? g.Windows[1] : g.Windows[0];
    ImFont strayFont;  // of no atlas

    // What each row keeps alive while the check reads it.
    struct Made {
        std::vector<Copy> copies;
        const ImGuiContext* context = nullptr;
    };
    struct Row {
        const char* what;
        std::function<void(Made&)> make;  // sets made.context, from copies or not
        const char* misfit;                // null: it fits
    };
    // The context as a copy with one field changed.
    const auto contextWith = [&g](Made& made, std::size_t offset, auto value) {
        made.copies.emplace_back(g);
        made.copies.back().set(offset, value);
        made.context = made.copies.back().as<ImGuiContext>();
    };
    // The context as a copy whose current window, at the top of its stack
    // too, is a copy of the settings window with one field changed.
    const auto windowWith = [&](Made& made, std::size_t offset, auto value) {
        made.copies.reserve(3);
        made.copies.emplace_back(*settings);
        made.copies.back().set(offset, value);
        const ImGuiWindow* window = made.copies.back().as<ImGuiWindow>();
        made.copies.push_back(stackWith(g, window));
        const StackEntry* stack = made.copies.back().as<StackEntry>();
        made.copies.emplace_back(g);
        made.copies.back().set(offsetof(ImGuiContext, CurrentWindow), window);
        made.copies.back().set(offsetof(ImGuiContext, CurrentWindowStack) + offsetof(Stack, Data), stack);
        made.context = made.copies.back().as<ImGuiContext>();
    };
    const Row rows[] = {
        {"the host's context as it is", [&](Made& m) { m.context = &g; }, nullptr},
        {"a copy of it, the same in every field", [&](Made& m) { contextWith(m, 0, g.Initialized); }, nullptr},
        {"no context", [](Made& m) { m.context = nullptr; }, "there is no context"},
        {"a context where nothing is mapped",
         [](Made& m) { m.context = static_cast<const ImGuiContext*>(kUnmapped); },
         "the context does not say it is initialised"},
        {"not initialised", [&](Made& m) { contextWith(m, offsetof(ImGuiContext, Initialized), false); },
         "the context does not say it is initialised"},
        {"a byte other than true or false where the flag is",
         [&](Made& m) { contextWith(m, offsetof(ImGuiContext, Initialized), static_cast<unsigned char>(0x41)); },
         "the context does not say it is initialised"},
        {"no font atlas", [&](Made& m) { contextWith(m, kAtlasOfIO, static_cast<ImFontAtlas*>(nullptr)); },
         "the IO has no font atlas"},
        {"a font atlas where nothing is mapped", [&](Made& m) { contextWith(m, kAtlasOfIO, kUnmapped); },
         "the IO's font atlas has no fonts"},
        {"a font atlas whose font list is where nothing is mapped",
         [&](Made& m) {
             m.copies.emplace_back(*g.IO.Fonts);
             m.copies.back().set(offsetof(ImFontAtlas, Fonts) + offsetof(ImVector<ImFont*>, Data), kUnmapped);
             contextWith(m, kAtlasOfIO, m.copies.front().as<ImFontAtlas>());
         },
         "the IO's font atlas's fonts cannot be read"},
        {"no current font", [&](Made& m) { contextWith(m, offsetof(ImGuiContext, Font), static_cast<ImFont*>(nullptr)); },
         "there is no current font"},
        {"a current font of no atlas", [&](Made& m) { contextWith(m, offsetof(ImGuiContext, Font), &strayFont); },
         "the current font is not one of the IO's font atlas's fonts"},
        {"a current font where nothing is mapped", [&](Made& m) { contextWith(m, offsetof(ImGuiContext, Font), kUnmapped); },
         "the current font is not one of the IO's font atlas's fonts"},
        {"an atlas that lists the font but is not its own",
         [&](Made& m) {
             m.copies.emplace_back(*g.IO.Fonts);
             contextWith(m, kAtlasOfIO, m.copies.front().as<ImFontAtlas>());
         },
         "the current font is not of the IO's font atlas"},
        {"no window on the stack",
         [&](Made& m) { contextWith(m, offsetof(ImGuiContext, CurrentWindowStack) + offsetof(Stack, Size), 0); },
         "no window is being drawn"},
        {"a window stack where nothing is mapped",
         [&](Made& m) { contextWith(m, offsetof(ImGuiContext, CurrentWindowStack) + offsetof(Stack, Data), kUnmapped); },
         "the top of the window stack cannot be read"},
        {"a current window other than the top of the stack",
         [&](Made& m) { contextWith(m, offsetof(ImGuiContext, CurrentWindow), other); },
         "the current window is not the top of the window stack"},
        {"a window whose name is where nothing is mapped",
         [&](Made& m) { windowWith(m, offsetof(ImGuiWindow, Name), kUnmapped); },
         "the current window's name cannot be read"},
        {"a window whose ID is not its name's hash",
         [&](Made& m) { windowWith(m, offsetof(ImGuiWindow, ID), settings->ID + 1); },
         "the current window's ID is not the hash of its name"},
        {"a copy of the window, the same in every field",
         [&](Made& m) { windowWith(m, offsetof(ImGuiWindow, ID), settings->ID); }, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Made made;
        row.make(made);
        const char* misfit = hostContextMisfit(made.context);
        if (!row.misfit)
            EXPECT_EQ(misfit, nullptr) << misfit;
        else
            EXPECT_STREQ(misfit, row.misfit);
    }
}

// Once for each context the host hands over, never per frame after, and the
// line once for the plugin object.
TEST(HostImguiCheck, ThePageLooksOnceAtEachContextAndSaysOnceThatItIsOff)
{
    ScratchDir dir;
    PluginHarness h;
    h.load();
    h.take();
    DrawingContext drawing;
    ImGuiContext& g = drawing.g();
    Copy misfit(g);
    misfit.set(offsetof(ImGuiContext, Initialized), false);
    const ImGuiContext* const other = misfit.as<ImGuiContext>();

    HostContextCheck check;
    EXPECT_TRUE(pageMayDrawOn(check, &g));
    // Broken after it was looked at: not looked at again.
    g.Initialized = false;
    EXPECT_TRUE(pageMayDrawOn(check, &g));
    g.Initialized = true;
    EXPECT_TRUE(h.take().empty());

    EXPECT_FALSE(pageMayDrawOn(check, other));
    EXPECT_EQ(h.take(), std::vector<std::string>{std::string("log: ") + kHostImguiMismatch});
    EXPECT_FALSE(pageMayDrawOn(check, other));
    // Handed the first again, then another that does not fit: each is looked
    // at, and the page has said that it is off.
    EXPECT_TRUE(pageMayDrawOn(check, &g));
    Copy another(g);
    another.set(offsetof(ImGuiContext, Font), static_cast<ImFont*>(nullptr));
    EXPECT_FALSE(pageMayDrawOn(check, another.as<ImGuiContext>()));
    EXPECT_TRUE(h.take().empty());
}

}  // namespace
