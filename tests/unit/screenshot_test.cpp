// The windowed host's picture of the settings page: the real program with
// Mesa's software renderer, with no display at all and in a virtual X server.
// Linux only; skipped where the host was built without a window, and the X
// server's row where there is no xvfb-run.
#include "fixture.h"

#if !defined(_WIN32)

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

using testing_support::ScratchDir;
using testing_support::writeFile;

namespace {

bool commandWorks(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

TEST(Screenshot, IsAPictureOfThePage)
{
    const std::string host = KESTRUNE_HOST_PATH;
    if (commandWorks("'" + host + "' --help 2>&1 | grep -q -e 'built without a window'"))
        GTEST_SKIP() << "the host was built without a window";

    struct Case {
        const char* what;
        const char* needs;   // a command that must work for the row to run
        const char* runner;  // what the host runs under
    };
    const Case cases[] = {
        // A picture needs no display: SDL draws off screen.
        {"no display", "true", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"},
        {"a virtual X server", "command -v xvfb-run", "xvfb-run -a -s '-screen 0 1280x720x24'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!commandWorks(c.needs))
            continue;
        ScratchDir dir;
        writeFile("session.script", "kestrune_enabled 1\nui click Freeplay\nui open Maps\n");
        const std::string png = (dir.path() / "page.png").string();
        // A sanitized host reports leaks of the X and GL libraries it loads.
        const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 ") + c.runner +
                                    " '" + host + "' --dir '" + (dir.path() / "home").string() + "' --screenshot '" +
                                    png + "' --frames 3 session.script";
        ASSERT_TRUE(commandWorks(command)) << command;

        int width = 0, height = 0, channels = 0;
        const std::unique_ptr<unsigned char, void (*)(void*)> pixels(
            stbi_load(png.c_str(), &width, &height, &channels, 3), stbi_image_free);
        ASSERT_TRUE(pixels) << "not a PNG: " << png;
        EXPECT_EQ(width, 1280);
        EXPECT_EQ(height, 720);
        // Text, frames and the open list: many colours, in the settings window
        // (the left part) as well as elsewhere.
        std::set<unsigned> all, page;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = pixels.get() + (static_cast<std::size_t>(y) * width + x) * 3;
                const unsigned colour = p[0] << 16 | p[1] << 8 | p[2];
                all.insert(colour);
                if (x < 530 && y < 400)
                    page.insert(colour);
            }
        EXPECT_GT(all.size(), 20u);
        EXPECT_GT(page.size(), 20u);
    }
}

}  // namespace

#endif
