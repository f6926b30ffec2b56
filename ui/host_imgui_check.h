// Whether the host's Dear ImGui context can be drawn on by this module.
//
// The page draws on the host's context with the module's own copy of Dear
// ImGui, which takes the context's memory for the layout of the release (and
// style colour table) it was built with. On a context of another release the
// first widget reads its window and font from the wrong places, and the game
// goes down with it. The host hands over nothing but the context's address,
// and no field of a context names its release, so the check looks at facts
// that hold in every context of the module's own release while a window is
// being drawn, and that another layout breaks:
//   - the context says it is initialised;
//   - the current font is one of the fonts of the IO's font atlas, and that
//     atlas is the font's own;
//   - the current window is the top of the window stack, and its ID is the
//     hash of its name.
// Every read goes through readHostMemory (ui/host_memory.h), which fails
// rather than faults: a wrong layout yields wrong pointers, and following
// them must not end the game either.
#pragma once

struct ImGuiContext;
struct HostContextCheck;

// What the page says, once, when it stays off.
inline constexpr const char* kHostImguiMismatch =
    "Kestrune: the host's Dear ImGui is not the release this module was built for; the settings page is off";

// The first of the facts above that does not hold on `context`, in words,
// or null when all hold. Some twenty reads of the host's memory, each a
// system call.
const char* hostContextMisfit(const ImGuiContext* context);

// Whether the page may draw on `context`, the current context of this
// frame: looked at once for each context the host hands over (a context
// other than the one `check` last looked at), never per frame after. The
// first time it does not fit, logs kHostImguiMismatch; never again for this
// plugin object.
bool pageMayDrawOn(HostContextCheck& check, const ImGuiContext* context);
