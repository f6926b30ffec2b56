// The windowed host.
//
// Index:
//   - Panes: game events, console
//   - Screenshot
//   - Display
//   - Window and frames
#include "host_program/gui.h"

#if KESTRUNE_HAS_GUI

#include "maps/safe_write.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <SDL.h>
#include <SDL_opengl.h>

#if KESTRUNE_GL3W
// The 1.7x backend reaches OpenGL through gl3w, which the program starts.
extern "C" int gl3wInit(void);
#endif

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

//-----------------------------------------------------------------------------
// Panes: game events, console
//-----------------------------------------------------------------------------

constexpr float kPaneX = 544.0f;
constexpr float kGap = 12.0f;
constexpr float kGameHeight = 64.0f;
constexpr Uint32 kFrameMs = 16;  // about 60 frames a second
constexpr int kBusyFrames = 90;  // frames drawn after the last input event
constexpr int kIdleWaitMs = 500; // then a frame at least this often
// The panes appear after the settings window may have opened a list: taking
// the focus would close it.
constexpr ImGuiWindowFlags kPaneFlags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_NoFocusOnAppearing;

struct GameEvent {
    const char* button;
    const char* line;  // the host console line it runs
};

constexpr GameEvent kGameEvents[] = {
    {"Match start", "match_start"},
    {"A win for you", "stat Win local"},
    {"A win for a team mate", "stat Win teammate"},
    {"Match end", "match_end"},
};

struct Panes {
    char input[256] = {};
    std::vector<std::string> pending;  // lines to run once the frame is drawn
    std::size_t shownLines = 0;
};

void drawGamePane(Panes& panes)
{
    const float width = UiDriver::kDisplayWidth - kPaneX - kGap;
    ImGui::SetNextWindowPos(ImVec2(kPaneX, kGap), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width, kGameHeight), ImGuiCond_Always);
    ImGui::Begin("Game", nullptr,
                 kPaneFlags);
    for (std::size_t i = 0; i < std::size(kGameEvents); ++i) {
        if (i != 0)
            ImGui::SameLine();
        if (ImGui::Button(kGameEvents[i].button))
            panes.pending.emplace_back(kGameEvents[i].line);
    }
    ImGui::End();
}

void drawConsolePane(Panes& panes, const std::deque<std::string>& console)
{
    const float top = kGap + kGameHeight + kGap;
    const float width = UiDriver::kDisplayWidth - kPaneX - kGap;
    ImGui::SetNextWindowPos(ImVec2(kPaneX, top), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width, UiDriver::kDisplayHeight - top - kGap), ImGuiCond_Always);
    ImGui::Begin("Console", nullptr,
                 kPaneFlags);
    const float inputHeight = ImGui::GetFrameHeightWithSpacing();
    ImGui::BeginChild("lines", ImVec2(0.0f, -inputHeight), false, ImGuiWindowFlags_HorizontalScrollbar);
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(console.size()));
    while (clipper.Step())
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const std::string& line = console[static_cast<std::size_t>(i)];
            ImGui::TextUnformatted(line.data(), line.data() + line.size());
        }
    // Follow new lines as they come.
    if (console.size() != panes.shownLines)
        ImGui::SetScrollHereY(1.0f);
    panes.shownLines = console.size();
    ImGui::EndChild();

    ImGui::SetNextItemWidth(-FLT_MIN);
    if (ImGui::InputTextWithHint("##command", "host console line, e.g. kestrune_enabled 1", panes.input,
                                 sizeof panes.input, ImGuiInputTextFlags_EnterReturnsTrue)) {
        panes.pending.emplace_back(panes.input);
        panes.input[0] = '\0';
        ImGui::SetKeyboardFocusHere(-1);
    }
    ImGui::End();
}

//-----------------------------------------------------------------------------
// Screenshot
//-----------------------------------------------------------------------------

}  // namespace

// The type is tested before anything is opened: a FIFO would block the
// open, a device (/dev/full) is not a picture, and a link that leads nowhere
// would have the save create a file where the link points, a file the user
// never named. An existing file is opened without changing it; a new one is
// made and removed again.
bool checkScreenshot(const std::string& file, std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool existed = fs::exists(fs::symlink_status(file, ec));
    if (existed && !fs::is_regular_file(fs::status(file, ec))) {
        *error = "cannot write " + file + ": not a regular file";
        return false;
    }
    std::FILE* f = std::fopen(file.c_str(), existed ? "r+b" : "ab");
    if (!f) {
        *error = "cannot write " + file + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(f);
    if (!existed)
        fs::remove(file, ec);
    return true;
}

namespace {

bool saveScreenshot(const std::string& file, int width, int height, std::string* error)
{
    if (!checkScreenshot(file, error))
        return false;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL reads bottom-up; a PNG is stored top-down.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> flipped(pixels.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[static_cast<std::size_t>(y) * row],
                    &pixels[static_cast<std::size_t>(height - 1 - y) * row], row);
    // Opaque: the window has no use for the alpha the clear left.
    for (std::size_t i = 3; i < flipped.size(); i += 4)
        flipped[i] = 255;
    // Made in memory, then saved as the plugin saves its files: a new file
    // beside the old picture, renamed over it only once it is whole. A full
    // disk then leaves the old picture and says so, where a write straight
    // into the file would cut it short (the PNG writer checks no write).
    std::string png;
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, flipped.data(), static_cast<int>(row))) {
        *error = "cannot write " + file + ": the picture could not be made";
        return false;
    }
    std::string why;
    if (!replaceFileBytes(file, png, &why)) {
        *error = "cannot write " + file + ": " + why;
        return false;
    }
    return true;
}

//-----------------------------------------------------------------------------
// Display
//-----------------------------------------------------------------------------

bool hasValue(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Tells SDL which video drivers to try, unless the user did (SDL_VIDEODRIVER).
// Left to itself, SDL tries Wayland (whose library prints its own "error:"
// line when there is none) and then falls back to a driver that draws
// nowhere, and the window would run unseen. False, with a message, when no
// display is there for a window the user is to see.
bool chooseVideoDriver(bool screenshot, std::string* error)
{
#if defined(__linux__)
    if (hasValue("SDL_VIDEODRIVER"))
        return true;
    if (hasValue("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland,x11");
    else if (hasValue("DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    else if (screenshot)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    else {
        *error = "no display for the window: neither DISPLAY nor WAYLAND_DISPLAY is set "
                 "(--screenshot FILE needs no display)";
        return false;
    }
#else
    (void)screenshot;
    (void)error;
#endif
    return true;
}

// SDL's drivers that draw where no one sees it.
bool driverShowsNothing(const char* driver)
{
    for (const char* unseen : {"offscreen", "dummy", "evdev"})
        if (driver && std::strcmp(driver, unseen) == 0)
            return true;
    return false;
}

// The display servers the environment names, for a window that could not
// open there: "no X server answers at DISPLAY=:97". Empty when the user
// chose SDL's driver (SDL_VIDEODRIVER): SDL's own words say it then.
std::string unansweredDisplays()
{
#if defined(__linux__)
    if (hasValue("SDL_VIDEODRIVER"))
        return "";
    const std::string wayland = hasValue("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    const std::string x11 = hasValue("DISPLAY") ? std::getenv("DISPLAY") : "";
    if (!wayland.empty() && !x11.empty())
        return "neither the Wayland server at WAYLAND_DISPLAY=" + wayland + " nor the X server at DISPLAY=" + x11 +
               " answers";
    if (!wayland.empty())
        return "no Wayland server answers at WAYLAND_DISPLAY=" + wayland;
    if (!x11.empty())
        return "no X server answers at DISPLAY=" + x11;
#endif
    return "";
}

bool initVideo(bool screenshot, std::string* error)
{
    if (!chooseVideoDriver(screenshot, error))
        return false;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        const std::string reason = SDL_GetError();
        const std::string where = unansweredDisplays();
        // A picture needs no display: one that is named but gone is no reason
        // to give up on it.
        if (screenshot && !where.empty()) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) == 0)
                return true;
        }
        const std::string hint = screenshot ? "" : "; --screenshot FILE needs no display";
        *error = "no display for the window: " + (where.empty() ? reason : where + " (SDL: " + reason + hint + ")");
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!screenshot && driverShowsNothing(driver)) {
        *error = std::string("no display for the window: SDL's video driver \"") + driver +
                 "\" shows nothing (--screenshot FILE needs no display)";
        SDL_Quit();
        return false;
    }
    return true;
}

}  // namespace

//-----------------------------------------------------------------------------
// Window and frames
//-----------------------------------------------------------------------------

bool guiAvailable() { return true; }

bool checkDisplay(const GuiOptions& options, std::string* error)
{
    if (!initVideo(!options.screenshot.empty(), error))
        return false;
    SDL_Quit();
    return true;
}

namespace {

struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
};

void closeWindow(Window& w)
{
    if (w.gl)
        SDL_GL_DeleteContext(w.gl);
    if (w.window)
        SDL_DestroyWindow(w.window);
    SDL_Quit();
}

// A window of the display's size with an OpenGL 3 context, current.
bool openWindow(const GuiOptions& options, Window& w, std::string* error)
{
    if (!initVideo(!options.screenshot.empty(), error))
        return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    const int width = static_cast<int>(UiDriver::kDisplayWidth);
    const int height = static_cast<int>(UiDriver::kDisplayHeight);
    w.window = SDL_CreateWindow("kestrune-host", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_OPENGL);
    w.gl = w.window ? SDL_GL_CreateContext(w.window) : nullptr;
    if (!w.gl) {
        *error = std::string("cannot open an OpenGL 3 window: ") + SDL_GetError();
        closeWindow(w);
        return false;
    }
    SDL_GL_MakeCurrent(w.window, w.gl);
#if KESTRUNE_GL3W
    if (gl3wInit() != 0) {
        *error = "cannot load OpenGL 3";
        closeWindow(w);
        return false;
    }
#endif
    SDL_GL_SetSwapInterval(options.screenshot.empty() ? 1 : 0);
    return true;
}

// The input events since the last frame, to Dear ImGui. A window left alone
// waits for input rather than drawing the same frame again and again; it
// goes on drawing for a moment after the last event, for what shows after a
// delay (a tooltip). False when the user closed the window.
bool takeInput(const GuiOptions& options, int& quietFrames)
{
    bool open = true;
    const auto handle = [&](const SDL_Event& event) {
        ImGui_ImplSDL2_ProcessEvent(&event);
        if (event.type == SDL_QUIT)
            open = false;
        quietFrames = 0;
    };
    SDL_Event event;
    if (options.frames == 0 && quietFrames > kBusyFrames && SDL_WaitEventTimeout(&event, kIdleWaitMs))
        handle(event);
    while (SDL_PollEvent(&event))
        handle(event);
    ++quietFrames;
    return open;
}

// One frame of the settings window and the panes, drawn into the back
// buffer; its size in pixels.
std::pair<int, int> drawFrame(UiDriver& ui, Panes& panes, const std::deque<std::string>& console, SDL_Window* window)
{
    ImGui_ImplOpenGL3_NewFrame();
#if IMGUI_VERSION_NUM < 18400
    ImGui_ImplSDL2_NewFrame(window);  // 1.84 dropped the argument
#else
    ImGui_ImplSDL2_NewFrame();
#endif
    ImGui::NewFrame();
    ui.drawSettingsWindow();
    drawGamePane(panes);
    drawConsolePane(panes, console);
    ImGui::Render();

    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0.09f, 0.10f, 0.12f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    return {width, height};
}

// The lines the panes gave, run between frames, never inside one: a `ui`
// line draws frames of its own. False when one ended the session.
bool runPending(Panes& panes, const LineRunner& runLine)
{
    bool goOn = true;
    for (const std::string& line : std::exchange(panes.pending, {}))
        if (!runLine(line))
            goOn = false;
    return goOn;
}

// Never faster than the screen: where the swap does not wait for it (no
// vsync, a hidden window), waits here. A screenshot's frames are for no one
// to watch and run at once.
void paceFrame(const GuiOptions& options, Uint32 frameStart)
{
    const Uint32 spent = SDL_GetTicks() - frameStart;
    if (options.screenshot.empty() && spent < kFrameMs)
        SDL_Delay(kFrameMs - spent);
}

}  // namespace

bool runGui(UiDriver& ui, const GuiOptions& options, const LineRunner& runLine,
            const std::deque<std::string>& console, std::string* error)
{
    Window w;
    if (!openWindow(options, w, error))
        return false;
    ui.context();  // current from here on
    ImGui_ImplSDL2_InitForOpenGL(w.window, w.gl);
    ImGui_ImplOpenGL3_Init("#version 130");

    Panes panes;
    bool ok = true;
    bool running = true;
    int quietFrames = 0;  // frames drawn since the last input event
    for (int frame = 1; running; ++frame) {
        const Uint32 frameStart = SDL_GetTicks();
        running = takeInput(options, quietFrames);
        const auto [width, height] = drawFrame(ui, panes, console, w.window);
        if (options.frames > 0 && frame >= options.frames) {
            if (!options.screenshot.empty())
                ok = saveScreenshot(options.screenshot, width, height, error);
            running = false;
        }
        SDL_GL_SwapWindow(w.window);
        if (!runPending(panes, runLine))
            running = false;
        paceFrame(options, frameStart);
    }

    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    closeWindow(w);
    return ok;
}

#else  // KESTRUNE_HAS_GUI

bool guiAvailable() { return false; }

bool checkScreenshot(const std::string&, std::string* error)
{
    *error = "this host was built without a window";
    return false;
}

bool checkDisplay(const GuiOptions&, std::string* error)
{
    *error = "this host was built without a window";
    return false;
}

bool runGui(UiDriver&, const GuiOptions&, const LineRunner&, const std::deque<std::string>&,
            std::string* error)
{
    *error = "this host was built without a window";
    return false;
}

#endif
