// Shared test fixtures: a simulated host that records what it prints, the
// plugin object wired to it, and a scratch working directory.
#pragma once

#include "host/game.h"
#include "maps/map_choice.h"
#include "plugin/Kestrune.h"
#include "plugin/exports.h"
#include "plugin/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace testing_support {

// A fresh, empty working directory for the duration of a test; the plugin's
// files are relative to it. Named by the process and a count too: two
// builds' suites run at once on one machine must not empty each other's
// folders, and each row of a table starts where a fresh run would.
class ScratchDir {
public:
    ScratchDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "x";
        for (char& c : name)
            if (c == '/')
                c = '_';
#ifdef _WIN32
        const int process = _getpid();
#else
        const int process = static_cast<int>(::getpid());
#endif
        static int made = 0;  // rows of one test get a folder each, as a new run would
        path_ = std::filesystem::temp_directory_path() / "kestrune-tests" /
                (name + "." + std::to_string(process) + "." + std::to_string(++made));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_, previous_;
};

// A table row's text as a test's name (letters, digits and '_'), for tables
// whose rows are tests of their own: a row that cannot run here is then
// reported skipped, by its name.
inline std::string testNameOf(std::string_view what)
{
    std::string name;
    for (const char c : what) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (word)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

inline void writeFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories(file.parent_path().empty() ? "." : file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Text as a text-mode stream stores it on this platform: CR LF on Windows.
inline std::string onDisk(const std::string& text)
{
#if defined(_WIN32)
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
#else
    return text;
#endif
}

inline std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A simulated host with the plugin object created through the module's own
// entry point, its handles filled the way the host fills them.
class PluginHarness {
public:
    PluginHarness()
        : host([this](const std::string& line) {
              if (onLine)
                  onLine(line);
              lines.push_back(line);
          })
    {
        plugin = *getPlugin();
        kestrune = static_cast<Kestrune*>(plugin.get());
        plugin->cvars = std::make_shared<CVarManagerWrapper>(&host, kOwner);
        plugin->game = std::make_shared<GameWrapper>(&host, kOwner);
    }
    ~PluginHarness()
    {
        // The module's log handle must not outlive this test's host.
        if (moduleCvars == plugin->cvars)
            moduleCvars.reset();
        host.dropOwner(kOwner);
        plugin.reset();
        deleteMe();
    }

    void load() { plugin->onLoad(); }
    // Console text typed at the host.
    void console(const std::string& text) { host.execute(text, false); }
    // The lines printed since the last call.
    std::vector<std::string> take() { return std::exchange(lines, {}); }

    static constexpr int kOwner = 1;
    std::function<void(const std::string&)> onLine;  // sees each line as it is printed
    std::vector<std::string> lines;
    sim::Host host;
    std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> plugin;
    Kestrune* kestrune = nullptr;
};

}  // namespace testing_support
