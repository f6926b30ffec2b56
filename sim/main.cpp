// kestrune-host: a stand-in for the game's mod host. It loads the plugin
// module, runs a script of host console lines against it, and prints what
// happens, one line per event:
//   log: TEXT    a line the plugin wrote to the console log
//   cmd: TEXT    a command the plugin issued
//   host: TEXT   what the host and the simulated game say
// A bad line gives "error: LINE: MESSAGE" on stderr; the exit code is then 1.
// With --gui the settings page, these lines and buttons for the game's events
// show in a window, after the script (if any) has run.
//
// Index:
//   - Arguments
//   - Console lines
//   - main
#include "host/platform.h"
#include "host/sim.h"
#include "sim/gui.h"
#include "sim/ui_driver.h"

#include <charconv>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

//-----------------------------------------------------------------------------
// Arguments
//-----------------------------------------------------------------------------

constexpr const char* kUsage =
    "usage: kestrune-host [--plugin FILE] [--dir DIR] [SCRIPT]\n"
    "  --plugin FILE  the plugin module to load (default: Kestrune beside this program)\n"
    "  --dir DIR      the host's working directory, where the plugin keeps its files\n"
    "  SCRIPT         host console lines, one per line (default: standard input)\n";
// Kept apart from kUsage so that main can leave these options out of the help where guiAvailable()
// is false; parseArguments refuses them there too.
constexpr const char* kGuiUsage =
    "  --gui          after the script, show the settings page in a window\n"
    "  --frames N     show the window for N frames, then close it (implies --gui)\n"
    "  --screenshot FILE  save the last frame (the 3rd unless --frames) as a PNG (implies --gui)\n";

// What the command line asked for. An empty dir leaves the working directory alone, and an empty
// script means standard input, or no lines at all when gui is set. An empty plugin is replaced by
// the default path before parseArguments returns.
struct Options {
    std::string plugin;
    std::string dir;
    std::string script;
    bool gui = false;
    GuiOptions window;
};

// Turns the arguments into Options in one pass. A request for help and a bad argument both give
// nullopt, which main answers with the usage text and exit code 2.
std::optional<Options> parseArguments(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the current one and moves i past it, so the loop does not read
        // it again as an option or a script. Null when the option stands last.
        const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--plugin" || arg == "--dir") {
            const char* v = value();
            if (!v)
                return std::nullopt;
            (arg == "--plugin" ? options.plugin : options.dir) = v;
        } else if (arg == "--gui" && guiAvailable()) {
            options.gui = true;
        } else if (arg == "--screenshot" && guiAvailable()) {
            const char* v = value();
            if (!v)
                return std::nullopt;
            options.gui = true;
            options.window.screenshot = v;
        } else if (arg == "--frames" && guiAvailable()) {
            const char* v = value();
            // A missing value becomes empty text and is refused below with the malformed ones. The
            // whole text must be a number of at least 1: "12x" stops from_chars before the x, and
            // "0" parses but fails the range check.
            const std::string_view text = v ? v : "";
            options.gui = true;
            int& n = options.window.frames;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < 1)
                return std::nullopt;
        } else if (arg == "-h" || arg == "--help") {
            return std::nullopt;
        } else if (!arg.empty() && arg[0] == '-') {
            // Catches unknown options, and the window options as well where guiAvailable() is
            // false, so that a mistyped option is not opened as a script.
            return std::nullopt;
        } else if (options.script.empty()) {
            options.script = arg;
        } else {
            return std::nullopt;
        }
    }
    // --frames accepts nothing below 1, so 0 here means it was not given. A screenshot needs a
    // last frame to save, hence a fixed count instead of a window left open.
    if (!options.window.screenshot.empty() && options.window.frames == 0)
        options.window.frames = 3;
    if (options.plugin.empty()) {
#if defined(_WIN32)
        const char* name = "Kestrune.dll";
#else
        const char* name = "Kestrune.so";
#endif
        // Looked for beside the program rather than in the working directory, so the default works
        // from wherever the host is started.
        options.plugin = (std::filesystem::path(sim::programDirectory()) / name).string();
    }
    return options;
}

//-----------------------------------------------------------------------------
// Console lines
//-----------------------------------------------------------------------------

std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// One run of the simulated host: it holds the host, the driver of the settings page and the recent
// output. Script lines and lines typed in the window both go through runReported. The callbacks
// given to host_ and ui_ capture this, so a Session must stay where it was built.
class Session {
public:
    explicit Session(std::string pluginPath)
        : pluginPath_(std::move(pluginPath)),
          host_([this](const std::string& line) {
              std::fputs(line.c_str(), stdout);
              std::fputc('\n', stdout);
              // Flushed line by line, so that what was printed is already out if the plugin ends
              // the process, and keeps its place among the errors on stderr.
              std::fflush(stdout);
              keep(line);
          }),
          ui_([this] { return host_.settingsWindow(); },
              [this](const std::string& text) { host_.say(text); }) {}

    bool load(std::string* error) { return host_.loadPlugin(pluginPath_, error); }
    UiDriver& ui() { return ui_; }
    // What the host printed, newest last, for a console pane to show.
    const std::deque<std::string>& console() const { return console_; }

    // Runs one line and reports it on stderr when it is wrong. False then.
    bool runReported(const std::string& line)
    {
        std::string error;
        if (run(line, &error))
            return true;
        std::fflush(stdout);
        std::fprintf(stderr, "error: %s: %s\n", line.c_str(), error.c_str());
        std::fflush(stderr);
        keep("error: " + line + ": " + error);
        return false;
    }
    void unload() { host_.unloadPlugin(); }

    // Runs one console line. False, with a message, when it is wrong.
    bool run(const std::string& line, std::string* error)
    {
        const std::vector<std::string> w = words(line);
        // Blank lines and comments count as success. Reading w[0][0] is valid because words()
        // yields no empty word.
        if (w.empty() || w[0][0] == '#')
            return true;
        const std::string& name = w[0];
        // The line after the command's name with its inner spacing kept, which the split words
        // have lost: "file add my  map.upk" gives "add my  map.upk".
        const auto rest = [&] {
            const std::size_t at = line.find(name) + name.size();
            const std::size_t from = line.find_first_not_of(" \t", at);
            return from == std::string::npos ? std::string() : line.substr(from);
        };
        // n counts the command's own name, so "stat EVENT PLAYER" asks for 3. On a mismatch it
        // fills in the error, and the caller only has to return false.
        const auto arity = [&](std::size_t n, const char* usage) {
            if (w.size() == n)
                return true;
            *error = std::string("usage: ") + usage;
            return false;
        };

        if (name == "match_end") {
            if (!arity(1, "match_end"))
                return false;
            // Said before the function runs, so that this line stands ahead of whatever the plugin
            // prints in response.
            host_.say("match ends");
            host_.runFunction(sim::kMatchEnded);
            return true;
        }
        if (name == "match_start") {
            if (!arity(1, "match_start"))
                return false;
            host_.say("next match is about to start");
            host_.runFunction(sim::kReadyToStart);
            return true;
        }
        if (name == "event") {
            if (w.size() < 2) {
                *error = "usage: event FUNCTION NAME";
                return false;
            }
            host_.runFunction(rest());
            return true;
        }
        if (name == "stat") {
            if (!arity(3, "stat EVENT PLAYER"))
                return false;
            host_.say("stat " + w[1] + " for " + w[2]);
            host_.announceStat(w[1], w[2]);
            return true;
        }
        if (name == "local_player") {
            // The arity check must come first: it stops the condition before w[1] is read on a
            // line that has no second word.
            if (!arity(2, "local_player on|off") || (w[1] != "on" && w[1] != "off")) {
                *error = "usage: local_player on|off";
                return false;
            }
            host_.setLocalPlayerPresent(w[1] == "on");
            return true;
        }
        if (name == "plugin") {
            if (!arity(2, "plugin load|unload|reload"))
                return false;
            if (w[1] == "unload")
                return unloadChecked(error);
            if (w[1] == "load")
                return load(error);
            // With no plugin loaded the first half fails and load is not tried, so a reload cannot
            // pass for a plain load.
            if (w[1] == "reload")
                return unloadChecked(error) && load(error);
            *error = "usage: plugin load|unload|reload";
            return false;
        }
        if (name == "file") {
            // The player adds or deletes a file (a map in the mods folder)
            // while the game runs; the path is relative to the working directory.
            if (w.size() < 3 || (w[1] != "add" && w[1] != "remove")) {
                *error = "usage: file add|remove PATH";
                return false;
            }
            const std::string args = rest();
            // Skips the word add or remove and the blanks after it, leaving the path whole, spaces
            // included: in "add a b.upk" the search starts at 3 and finds 4, giving "a b.upk". The
            // check for three words ensures there is something to find.
            const std::size_t path = args.find_first_not_of(" \t", w[1].size());
            return changeFile(w[1] == "add", args.substr(path), error);
        }
        if (name == "ui")
            return ui_.run(rest(), error);
        // Everything else goes to the host as typed. Coming last, it means the names handled above
        // win over a console command or variable of the same name.
        return host_.execute(line, false, error);
    }

private:
    // Adding makes the missing parent folders and an empty file; a file already there is emptied.
    // Removing something absent sets no error code, only a false result, which is why the message
    // then says "not found".
    bool changeFile(bool add, const std::string& path, std::string* error)
    {
        std::error_code ec;
        if (add) {
            const std::filesystem::path file(path);
            if (file.has_parent_path())
                std::filesystem::create_directories(file.parent_path(), ec);
            std::ofstream out(file, std::ios::binary);
            if (ec || !out) {
                *error = "cannot create " + path;
                return false;
            }
            host_.say("file added " + path);
            return true;
        }
        // One file or empty folder at a time: a script never deletes a tree.
        if (!std::filesystem::remove(path, ec) || ec) {
            *error = "cannot remove " + path + (ec ? ": " + ec.message() : ": not found");
            return false;
        }
        host_.say("file removed " + path);
        return true;
    }

    // For script lines, where unloading nothing is a mistake to report. The end of main calls
    // unload directly, since a script may already have unloaded the plugin.
    bool unloadChecked(std::string* error)
    {
        if (!host_.pluginLoaded()) {
            *error = "no plugin is loaded";
            return false;
        }
        unload();
        return true;
    }

    void keep(const std::string& line)
    {
        // Bounds the memory of a long session: the push that makes 5001 lines drops the oldest.
        constexpr std::size_t kKept = 5000;
        console_.push_back(line);
        if (console_.size() > kKept)
            console_.pop_front();
    }

    std::string pluginPath_;
    // Declared before host_, whose print callback appends here, so that it is built earlier and
    // destroyed later than the host.
    std::deque<std::string> console_;
    sim::Host host_;
    // Last, because its callbacks reach into host_: it is destroyed first.
    UiDriver ui_;
};

}  // namespace

//-----------------------------------------------------------------------------
// main
//-----------------------------------------------------------------------------

int main(int argc, char** argv)
{
    const std::optional<Options> options = parseArguments(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        if (guiAvailable())
            std::fputs(kGuiUsage, stderr);
        return 2;
    }

    // Opened before the change of directory below, so a relative script path counts from where the
    // user started the program, not from --dir.
    std::ifstream scriptFile;
    if (!options->script.empty()) {
        scriptFile.open(options->script);
        if (!scriptFile) {
            std::fprintf(stderr, "kestrune-host: cannot open %s\n", options->script.c_str());
            return 2;
        }
    }
    // The plugin keeps its files in the working directory: move there before
    // loading it, with the module's path made absolute first.
    std::error_code ec;
    const std::string pluginPath = std::filesystem::absolute(options->plugin, ec).string();
    GuiOptions window = options->window;
    if (!window.screenshot.empty())
        window.screenshot = std::filesystem::absolute(window.screenshot, ec).string();
    if (!options->dir.empty()) {
        std::filesystem::create_directories(options->dir, ec);
        // Sets ec afresh, so the one check below covers both calls: a folder that could not be
        // created cannot be entered either.
        std::filesystem::current_path(options->dir, ec);
        if (ec) {
            std::fprintf(stderr, "kestrune-host: cannot work in %s: %s\n", options->dir.c_str(),
                         ec.message().c_str());
            return 2;
        }
    }

    Session session(pluginPath);
    std::string error;
    if (!session.load(&error)) {
        std::fprintf(stderr, "kestrune-host: %s\n", error.c_str());
        return 2;
    }

    // With a window and no script, the window is the console.
    const bool readLines = !options->script.empty() || !options->gui;
    std::istream& in = options->script.empty() ? std::cin : scriptFile;
    // Only a person at a terminal gets the prompt; piped input and script files leave the output
    // to the event lines.
    const bool prompt = options->script.empty() && sim::stdinIsTerminal();
    bool failed = false;
    for (std::string line; readLines;) {
        if (prompt) {
            std::fputs("kestrune> ", stdout);
            std::fflush(stdout);
        }
        if (!std::getline(in, line))
            break;
        // getline splits at the newline only, so a script with Windows line endings leaves a
        // carriage return that would otherwise end up in paths taken by rest().
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A bad line does not stop the script; it is remembered for the exit code, 1, while 2
        // stands for a run that could not be set up or shown.
        if (!session.runReported(line))
            failed = true;
    }
    if (options->gui) {
        // Lines run from the window share the failed flag with the script, so a mistake made there
        // also turns the exit code into 1.
        const LineRunner runLine = [&](const std::string& line) {
            if (!session.runReported(line))
                failed = true;
        };
        if (!runGui(session.ui(), window, runLine, session.console(), &error)) {
            std::fprintf(stderr, "kestrune-host: %s\n", error.c_str());
            session.unload();
            return 2;
        }
    }
    session.unload();
    return failed ? 1 : 0;
}
