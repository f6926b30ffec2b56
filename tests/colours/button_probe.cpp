// A module that draws the page's "Add Training Map" button into a draw list
// the host hands it, with the host's context current. Built twice from this
// one source: against the host's configuration of Dear ImGui and against a
// stock copy of the same tree, so that the two differ in their colour table
// and nothing else.
//
// It reads nothing of the host's context but the style. The style sits at the
// same place in both builds and its colour table is its last member, so a
// stock build reads a valid entry of the host's longer table, just the wrong
// one. Everything the context holds after the style sits one colour (16
// bytes) later in the host's build: a stock module calling ImGui::Button on
// the host's context would read its window and font from the wrong places,
// which is worse than a wrong colour and nothing a test can rely on.
#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>

#ifdef _WIN32
#define PROBE_EXPORT __declspec(dllexport)
#else
#define PROBE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" PROBE_EXPORT void drawAddTrainingMap(ImGuiContext* host, ImDrawList* list, float x, float y)
{
    constexpr const char* kLabel = "Add Training Map";
    ImGui::SetCurrentContext(host);
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImFont* font = list->_Data->Font;
    const float size = list->_Data->FontSize;
    const ImVec2 text = font->CalcTextSizeA(size, FLT_MAX, 0.0f, kLabel);
    const ImVec2 min(x, y);
    const ImVec2 max(x + text.x + 2.0f * style.FramePadding.x, y + text.y + 2.0f * style.FramePadding.y);
    // As ImGui::Button draws it: the frame in the button colour, the label on it.
    list->AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_Button), style.FrameRounding);
    list->AddText(font, size, ImVec2(x + style.FramePadding.x, y + style.FramePadding.y),
                  ImGui::GetColorU32(ImGuiCol_Text), kLabel);
}
