// Why the module is built with the host's Dear ImGui configuration: the host's
// style colour table has one entry more than the stock one, right before the
// button colours. The host here is this test, with its settings window and
// Dear ImGui built as the host's. It shows "Add Training Map" drawn by the
// real module and by a probe module built twice, as the host and against the
// stock table, and reads the button's colour back from the draw list.
//
// Index:
//   - Reading a button's colour from a draw list
//   - The built-in styles
//   - The button as each module draws it
#include "host/platform.h"
#include "host/game.h"
#include "host_program/imgui_compat.h"
#include "host_program/ui_driver.h"

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kLabel = "Add Training Map";

//-----------------------------------------------------------------------------
// Reading a button's colour from a draw list
//-----------------------------------------------------------------------------

struct GlyphQuad {
    int firstVertex;
    ImWchar codepoint;
};

// Text is drawn as one quad per visible glyph, its first and third corners
// carrying the glyph's atlas coordinates.
std::vector<GlyphQuad> glyphQuads(const ImDrawList& list)
{
    std::map<std::pair<float, float>, const ImFontGlyph*> byCorner;
    for (const ImFontGlyph& glyph : ImGui::GetIO().Fonts->Fonts[0]->Glyphs)
        if (imgui_compat::glyphVisible(glyph))
            byCorner.emplace(std::make_pair(glyph.U0, glyph.V0), &glyph);
    std::vector<GlyphQuad> out;
    const ImDrawVert* v = list.VtxBuffer.Data;
    for (int i = 0; i + 3 < list.VtxBuffer.Size;) {
        const auto it = byCorner.find(std::make_pair(v[i].uv.x, v[i].uv.y));
        if (it == byCorner.end() || v[i + 2].uv.x != it->second->U1 || v[i + 2].uv.y != it->second->V1) {
            ++i;
            continue;
        }
        out.push_back({i, static_cast<ImWchar>(it->second->Codepoint)});
        i += 4;
    }
    return out;
}

// The colour of the nearest plain rectangle drawn before the glyphs that
// spell `label` and lying under all of them: the frame a button draws before
// its label. Nothing when the label is not in `list` or has no such frame
// (a frame with round corners is not a plain rectangle; the built-in styles
// have square ones).
std::optional<ImU32> frameColourUnder(const ImDrawList& list, const std::string& label)
{
    std::vector<ImWchar> wanted;
    for (const char c : label)
        if (c != ' ')
            wanted.push_back(static_cast<ImWchar>(c));
    const std::vector<GlyphQuad> quads = glyphQuads(list);
    const ImDrawVert* v = list.VtxBuffer.Data;
    for (std::size_t start = 0; start + wanted.size() <= quads.size(); ++start) {
        bool match = true;
        for (std::size_t k = 0; k < wanted.size() && match; ++k)
            match = quads[start + k].codepoint == wanted[k] &&
                    (k == 0 || quads[start + k].firstVertex == quads[start + k - 1].firstVertex + 4);
        if (!match)
            continue;
        const int first = quads[start].firstVertex;
        const int end = first + static_cast<int>(wanted.size()) * 4;
        ImRect text(v[first].pos, v[first].pos);
        for (int i = first; i < end; ++i)
            text.Add(v[i].pos);
        const ImVec2 white = list._Data->TexUvWhitePixel;
        for (int i = first - 4; i >= 0; --i) {
            bool plain = true;
            ImRect rect(v[i].pos, v[i].pos);
            for (int j = 0; j < 4; ++j) {
                plain = plain && v[i + j].uv.x == white.x && v[i + j].uv.y == white.y && v[i + j].col == v[i].col;
                rect.Add(v[i + j].pos);
            }
            if (plain && rect.Contains(text))
                return v[i].col;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

//-----------------------------------------------------------------------------
// The built-in styles
//-----------------------------------------------------------------------------

TEST(HostColours, EveryBuiltInStyleHasTheHostEntryBeforeTheButton)
{
    EXPECT_EQ(ImGuiCol_HostReserved + 1, ImGuiCol_Button);
    EXPECT_STREQ(ImGui::GetStyleColorName(ImGuiCol_HostReserved), "HostReserved");
    EXPECT_STREQ(ImGui::GetStyleColorName(ImGuiCol_Button), "Button");
    struct Style {
        const char* name;
        void (*apply)(ImGuiStyle*);
    };
    const Style styles[] = {
        {"StyleColorsDark", ImGui::StyleColorsDark},
        {"StyleColorsClassic", ImGui::StyleColorsClassic},
        {"StyleColorsLight", ImGui::StyleColorsLight},
    };
    for (const Style& row : styles) {
        SCOPED_TRACE(row.name);
        ImGuiStyle style;
        for (ImVec4& colour : style.Colors)
            colour = ImVec4(0.0f, 0.0f, 0.0f, 0.0f);
        row.apply(&style);
        // A loud magenta: a module that reads it was built against another table.
        const ImVec4 entry = style.Colors[ImGuiCol_HostReserved];
        EXPECT_EQ(entry.x, 1.0f);
        EXPECT_EQ(entry.y, 0.0f);
        EXPECT_EQ(entry.z, 1.0f);
        EXPECT_EQ(entry.w, 1.0f);
    }
}

//-----------------------------------------------------------------------------
// The button as each module draws it
//-----------------------------------------------------------------------------

using DrawProbe = void (*)(ImGuiContext*, ImDrawList*, float, float);

// One frame of the host's in which the probe draws into a window of its own;
// the colour of the button it drew.
std::optional<ImU32> probeButtonColour(UiDriver& ui, DrawProbe draw)
{
    ImGuiContext* context = ui.context();
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(600.0f, 12.0f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(400.0f, 200.0f), ImGuiCond_Always);
    ImGui::Begin("probe");
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImDrawList* list = ImGui::GetWindowDrawList();
    draw(context, list, at.x, at.y);
    ImGui::End();
    ImGui::Render();
    return frameColourUnder(*list, kLabel);
}

TEST(HostColours, AddTrainingMapTakesTheButtonColourOfTheTableTheModuleWasBuiltWith)
{
    sim::Host host([](const std::string&) {});
    std::string error;
    ASSERT_TRUE(host.loadPlugin(KESTRUNE_MODULE_PATH, &error)) << error;
    UiDriver ui([&host] { return host.settingsWindow(); }, [](const std::string&) {});
    ui.context();
    const ImU32 button = ImGui::GetColorU32(ImGuiCol_Button);
    const ImU32 entryBefore = ImGui::GetColorU32(ImGuiCol_Button - 1);
    ASSERT_NE(button, entryBefore);

    struct Module {
        const char* what;
        const char* probe;  // null: the real module's page in the settings window
        ImU32 expected;
    };
    const Module modules[] = {
        {"the module, built as the host", nullptr, button},
        {"a probe built as the host", KESTRUNE_PROBE_HOST, button},
        {"a probe built against the stock table", KESTRUNE_PROBE_STOCK, entryBefore},
    };
    for (const Module& row : modules) {
        SCOPED_TRACE(row.what);
        std::optional<ImU32> drawn;
        if (!row.probe) {
            ui.frame();
            const ImGuiWindow* settings = ImGui::FindWindowByName("###settings");
            ASSERT_NE(settings, nullptr);
            drawn = frameColourUnder(*settings->DrawList, kLabel);
        } else {
            void* library = sim::openLibrary(row.probe, &error);
            ASSERT_NE(library, nullptr) << error;
            const auto draw = reinterpret_cast<DrawProbe>(sim::findSymbol(library, "drawAddTrainingMap"));
            ASSERT_NE(draw, nullptr);
            drawn = probeButtonColour(ui, draw);
            sim::closeLibrary(library);
        }
        ASSERT_TRUE(drawn.has_value()) << "no \"" << kLabel << "\" button drawn";
        EXPECT_EQ(*drawn, row.expected) << std::hex << "button 0x" << button << ", entry before it 0x" << entryBefore;
    }
    host.unloadPlugin();
}

}  // namespace
