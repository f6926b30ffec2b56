// What the benchmarks that drive the settings page as a player does share:
// a working folder of their own, and the plugin loaded into a simulated host
// that prints nothing, its page in the host's settings window
// (host_program/ui_driver.h), clicked and typed into through Dear ImGui's
// own input.
#pragma once

#include "host/game.h"
#include "host_program/ui_driver.h"
#include "plugin/Kestrune.h"
#include "plugin/exports.h"
#include "plugin/log.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// The current directory for as long as it lives: a folder of its own below
// the one the program started in (so the figures are those of that disk),
// removed at the end.
class BenchFolder {
public:
    explicit BenchFolder(const char* name)
        : path_(std::filesystem::absolute(name)), previous_(std::filesystem::current_path())
    {
        removeAll();
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    ~BenchFolder()
    {
        std::filesystem::current_path(previous_);
        removeAll();
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    // rm also removes what lies too deep for std::filesystem to name.
    void removeAll() const
    {
        const std::string command = "rm -rf '" + path_.string() + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", path_.c_str());
    }

    std::filesystem::path path_, previous_;
};

// The plugin, made through the module's own entry point in a simulated host
// that prints nothing, and loaded from the files in the current directory.
struct HostedPlugin {
    HostedPlugin() : host([](const std::string&) {})
    {
        plugin = *getPlugin();
        kestrune = static_cast<Kestrune*>(plugin.get());
        plugin->cvars = std::make_shared<CVarManagerWrapper>(&host, kOwner);
        plugin->game = std::make_shared<GameWrapper>(&host, kOwner);
    }
    ~HostedPlugin()
    {
        if (moduleCvars == plugin->cvars)
            moduleCvars.reset();
        host.dropOwner(kOwner);
        plugin.reset();
        deleteMe();
    }
    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    void load()
    {
        plugin->onLoad();
        host.execute("kestrune_enabled 1", false);
    }

    static constexpr int kOwner = 1;
    sim::Host host;
    std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> plugin;
    Kestrune* kestrune = nullptr;
};

// The same, and the host's settings window over its page.
struct PluginPage : HostedPlugin {
    // A `ui` line (host_program/ui_driver.h); false, with its message on
    // standard error, when it fails.
    bool ui(const std::string& line)
    {
        std::string error;
        if (driver.run(line, &error))
            return true;
        std::fprintf(stderr, "ui %s: %s\n", line.c_str(), error.c_str());
        return false;
    }
    // One frame of the settings window, and how long it took.
    double timedFrame()
    {
        const auto start = std::chrono::steady_clock::now();
        driver.frame();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    UiDriver driver{[this] { return static_cast<BakkesMod::Plugin::PluginSettingsWindow*>(kestrune); },
                    [](const std::string&) {}};
};

// Runs the benchmarks the command line asks for with the plugin loaded in a
// working folder of its own, named `folder` below the current one; `page`
// points at it meanwhile.
inline void runOnThePage(const char* folder, PluginPage*& page, benchmark::BenchmarkReporter& reporter)
{
    const BenchFolder inside(folder);
    PluginPage loaded;
    loaded.load();
    page = &loaded;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    page = nullptr;
}
