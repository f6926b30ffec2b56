// kestrune-host: a stand-in for the game's mod host. It loads the plugin
// module, runs a script of host console lines against it, and prints what
// happens, one line per event:
//   log: TEXT    a line the plugin wrote to the console log
//   cmd: TEXT    a command the plugin issued
//   host: TEXT   what the host and the simulated game say
// A bad line gives "error: LINE: MESSAGE" on stderr; the exit code is then 1.
// With --gui the settings page, these lines and buttons for the game's events
// show in a window, after the script (if any) has run. A wrong command line
// gives the reason and the usage on stderr, and exit code 2.
//
// Index:
//   - Arguments
//   - Console lines
//   - main
#include "host/platform.h"
#include "host/game.h"
#include "host_program/gui.h"
#include "host_program/ui_driver.h"

#include <imgui.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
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

constexpr const char* kSynopsis =
    "usage: kestrune-host [--plugin FILE] [--dir DIR] [--echo] [--gui] [--frames N]\n"
    "                     [--screenshot FILE] [SCRIPT]\n"
    "       kestrune-host --help | --version\n";
constexpr const char* kOptions =
    "Runs host console lines against the plugin and prints what happens, one line\n"
    "per event: \"log: TEXT\", \"cmd: TEXT\", \"host: TEXT\".\n"
    "  --plugin FILE      the plugin module to load (default: Kestrune beside this program)\n"
    "  --dir DIR          the host's working directory, where the plugin keeps its\n"
    "                     files (made if missing; default: the current one)\n"
    "  --echo             print each console line as \"> LINE\" before what it causes\n"
    "  --gui              after the script, show the settings page in a window\n"
    "  --frames N         show the window for N frames (1 to 100000), then close it\n"
    "                     (implies --gui)\n"
    "  --screenshot FILE  save the window's last frame (the 3rd unless --frames) as a\n"
    "                     PNG; needs no display (implies --gui)\n"
    "  --version          print the versions this host was built with\n"
    "  -h, --help         print this help\n"
    "  SCRIPT             host console lines, one per line (default: standard input;\n"
    "                     type \"help\" at the prompt for the lines)\n";
constexpr const char* kNoWindow =
    "This host was built without a window: --gui, --frames and --screenshot are not\n"
    "available (the Windows build never has them).\n";
constexpr int kMaxWindowFrames = 100000;

// The synopsis; with `full`, what each option does.
void printUsage(std::FILE* to, bool full)
{
    std::fputs(kSynopsis, to);
    if (!guiAvailable())
        std::fputs(kNoWindow, to);
    std::fputs(full ? kOptions : "Run kestrune-host --help for what each option does.\n", to);
}

struct Options {
    std::string plugin;
    std::string dir;
    std::string script;
    bool gui = false;
    bool echo = false;
    GuiOptions window;
};

struct Arguments {
    enum What { Run, Help, Version, Wrong } what = Run;
    Options options;
    std::string error;  // what is wrong, for Wrong
};

// Reads the command line; no effects, so that every answer can be tested by
// running the program. "--name=value" is read as "--name value".
Arguments parseArguments(const std::vector<std::string>& args)
{
    Arguments out;
    Options& o = out.options;
    const auto wrong = [&](std::string error) {
        out.what = Arguments::Wrong;
        out.error = std::move(error);
        return out;
    };
    // Asked for help, the user gets it, whatever else the line holds.
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        if (arg == "-h" || arg == "--help") {
            out.what = Arguments::Help;
            return out;
        }
    }
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> value;
        if (!optionsEnd && arg.rfind("--", 0) == 0) {
            if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.resize(eq);
            }
        }
        const bool isOption = !optionsEnd && arg.size() > 1 && arg[0] == '-';
        if (!isOption) {
            if (!o.script.empty())
                return wrong("two scripts given: " + o.script + " and " + arg);
            o.script = arg;
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        const bool takesValue = arg == "--plugin" || arg == "--dir" || arg == "--frames" || arg == "--screenshot";
        const bool flag = arg == "--gui" || arg == "--echo" || arg == "--version";
        if (!takesValue && !flag)
            return wrong("unknown option " + arg);
        if (flag && value)
            return wrong(arg + " takes no value");
        if (takesValue && !value) {
            // A following option is not a value: "--dir --gui" forgot the folder.
            if (i + 1 >= args.size() || (args[i + 1].size() > 1 && args[i + 1][0] == '-'))
                return wrong(arg + " needs a value");
            value = args[++i];
        }
        if (takesValue && value->empty())
            return wrong(arg + " needs a value");
        const bool window = arg == "--gui" || arg == "--frames" || arg == "--screenshot";
        if (window && !guiAvailable())
            return wrong(arg + ": this host was built without a window");

        if (arg == "--version")
            out.what = Arguments::Version;
        else if (arg == "--plugin")
            o.plugin = *value;
        else if (arg == "--dir")
            o.dir = *value;
        else if (arg == "--echo")
            o.echo = true;
        else if (arg == "--gui")
            o.gui = true;
        else if (arg == "--screenshot") {
            o.gui = true;
            o.window.screenshot = *value;
        } else if (arg == "--frames") {
            o.gui = true;
            int& n = o.window.frames;
            const std::string& text = *value;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > kMaxWindowFrames)
                return wrong("--frames must be 1 to 100000");
        }
    }
    if (!o.window.screenshot.empty() && o.window.frames == 0)
        o.window.frames = 3;
    if (o.plugin.empty()) {
#if defined(_WIN32)
        const char* name = "Kestrune.dll";
#else
        const char* name = "Kestrune.so";
#endif
        o.plugin = (std::filesystem::path(sim::programDirectory()) / name).string();
    }
    return out;
}

// What the host was built from and with, on one line.
std::string versionLine()
{
    return std::string("kestrune-host ") + KESTRUNE_VERSION + ", Dear ImGui " + IMGUI_VERSION + ", " +
           std::to_string(static_cast<int>(ImGuiCol_COUNT)) + " style colours";
}

// Whether FILE can be written, tried before anything runs: a picture that
// cannot be saved should not cost the whole script first. An existing file is
// opened for appending, so it is left as it was; a new one is removed again.
bool canWrite(const std::string& file, std::string* error)
{
    std::error_code ec;
    const bool existed = std::filesystem::exists(file, ec);
    std::FILE* f = std::fopen(file.c_str(), "ab");
    if (!f) {
        *error = "cannot write " + file + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(f);
    if (!existed)
        std::filesystem::remove(file, ec);
    return true;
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

// What `help` prints: static text, so it also names what a plugin adds to
// the page only in some states (the lists, the filter inside an open list).
constexpr const char* kHelp =
    "Host console lines:\n"
    "  # TEXT                       a comment: nothing happens\n"
    "  NAME VALUE / NAME            set / show a console variable: kestrune_enabled,\n"
    "                               kestrune_stay_in_lobby, kestrune_mods_folder,\n"
    "                               kr_training_maps\n"
    "  match_start                  the next match is about to start\n"
    "  stat EVENT PLAYER            a stat for a player: stat Win local, stat Goal teammate\n"
    "  local_player on|off          the local player is present / absent\n"
    "  match_end                    the match ends\n"
    "  event FUNCTION               the game runs any function by its full name\n"
    "  plugin load|unload|reload    the plugin's lifecycle\n"
    "  file add|remove PATH         the player creates an empty file / deletes a file\n"
    "                               (relative to the working directory)\n"
    "  file write PATH TEXT         the player writes TEXT into a file by hand, \\n for\n"
    "                               a line end (PATH without spaces)\n"
    "  file fifo PATH               a FIFO in a file's place (not on Windows)\n"
    "  load_freeplay MAP, load_training CODE, load_workshop PATH, queue\n"
    "                               the game's own commands; \";\" separates several\n"
    "                               of these on one line (not the host's own lines)\n"
    "  ui VERB ...                  act on the settings page (below)\n"
    "  help                         this list\n"
    "  quit                         end the session, as the end of input does\n"
    "The settings page's labels:\n"
    "  \"Enable Kestrune\", Reque, \"Win = Stay in Lobby\", Freeplay, Training,\n"
    "  Workshop, Maps, \"Training Packs\", \"Workshop Maps\", \"Training Map Code\",\n"
    "  \"Training Map Name\", \"Add Training Map\", \"Rescan Workshop Maps\",\n"
    "  \"Remove Training Map\", and Filter inside an open map list\n"
    "ui verbs (a label or row with spaces goes in double quotes):\n"
    "  ui frame [N]                 draw N frames (default 1)\n"
    "  ui click LABEL               click a check box, radio button or button\n"
    "  ui type LABEL TEXT           type TEXT into a text field, then Enter\n"
    "  ui pick LABEL ROW            choose a row of a map list: its text, or #N\n"
    "                               for the row at position N, counting from 0\n"
    "  ui open LABEL / ui close     open a map list and leave it open / close it\n"
    "  ui hover LABEL               hover LABEL and print its tooltip\n"
    "  ui text                      print each text the page draws, in drawing order\n";

class Session {
public:
    Session(std::string pluginPath, bool echo)
        : pluginPath_(std::move(pluginPath)),
          echo_(echo),
          host_([this](const std::string& line) { print(line); }),
          ui_([this] { return host_.settingsWindow(); },
              [this](const std::string& text) { host_.say(text); }) {}

    bool load(std::string* error) { return host_.loadPlugin(pluginPath_, error); }
    UiDriver& ui() { return ui_; }
    // What the host printed, newest last, for a console pane to show.
    const std::deque<std::string>& console() const { return console_; }

    // True once `quit` has run: no more lines.
    bool quitting() const { return quit_; }

    // One line on stdout, kept for the console pane too.
    void print(const std::string& line)
    {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        keep(line);
    }

    // Runs one line and reports it on stderr when it is wrong. False then.
    bool runReported(const std::string& line)
    {
        // A blank line shows as ">", keeping the script's paragraphs.
        if (echo_)
            print(line.find_first_not_of(" \t") == std::string::npos ? std::string(">") : "> " + line);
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
        if (w.empty() || w[0][0] == '#')
            return true;
        const std::string& name = w[0];
        const auto rest = [&] {
            const std::size_t at = line.find(name) + name.size();
            const std::size_t from = line.find_first_not_of(" \t", at);
            return from == std::string::npos ? std::string() : line.substr(from);
        };
        const auto arity = [&](std::size_t n, const char* usage) {
            if (w.size() == n)
                return true;
            *error = std::string("usage: ") + usage;
            return false;
        };

        if (name == "help" || name == "quit") {
            if (!arity(1, name.c_str()))
                return false;
            if (name == "quit")
                quit_ = true;
            else
                printHelp();
            return true;
        }
        if (name == "match_end") {
            if (!arity(1, "match_end"))
                return false;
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
            if (w[1] == "reload")
                return unloadChecked(error) && load(error);
            *error = "usage: plugin load|unload|reload";
            return false;
        }
        if (name == "file") {
            // The player adds or deletes a file (a map in the mods folder),
            // writes one by hand, or leaves a FIFO in a file's place, while
            // the game runs; the path is relative to the working directory.
            const bool known = w.size() >= 3 && (w[1] == "add" || w[1] == "remove" || w[1] == "fifo" || w[1] == "write");
            if (!known || (w[1] == "write" && w.size() < 4)) {
                *error = "usage: file add|remove|fifo PATH, file write PATH TEXT";
                return false;
            }
            const std::string args = rest();
            const std::size_t path = args.find_first_not_of(" \t", w[1].size());
            if (w[1] == "write")
                return writeFile(w[2], args.substr(args.find(w[2], path) + w[2].size() + 1), error);
            if (w[1] == "fifo")
                return makeFifo(args.substr(path), error);
            return changeFile(w[1] == "add", args.substr(path), error);
        }
        if (name == "ui")
            return ui_.run(rest(), error);
        return host_.execute(line, false, error);
    }

private:
    void printHelp()
    {
        std::istringstream lines(kHelp);
        for (std::string line; std::getline(lines, line);)
            print(line);
    }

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

    // TEXT as the file's whole contents, "\\n" standing for a line feed; the
    // bytes as given on every platform, as a hand edit would leave them.
    bool writeFile(const std::string& path, const std::string& text, std::string* error)
    {
        std::string bytes;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
                bytes += '\n';
                ++i;
            } else {
                bytes += text[i];
            }
        }
        // Opening a FIFO to write would wait for a reader.
        std::error_code ec;
        const auto type = std::filesystem::status(path, ec).type();
        if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found) {
            *error = "cannot write " + path + ": not a regular file";
            return false;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush()) {
            *error = "cannot write " + path;
            return false;
        }
        host_.say("file written " + path);
        return true;
    }

    bool makeFifo(const std::string& path, std::string* error)
    {
        std::string why;
        if (!sim::makeFifo(path, &why)) {
            *error = "cannot make a FIFO at " + path + ": " + why;
            return false;
        }
        host_.say("file fifo " + path);
        return true;
    }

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
        constexpr std::size_t kKept = 5000;
        console_.push_back(line);
        if (console_.size() > kKept)
            console_.pop_front();
    }

    std::string pluginPath_;
    bool echo_ = false;
    bool quit_ = false;
    std::deque<std::string> console_;
    sim::Host host_;
    UiDriver ui_;
};

}  // namespace

//-----------------------------------------------------------------------------
// main
//-----------------------------------------------------------------------------

int main(int argc, char** argv)
{
    const Arguments arguments = parseArguments(std::vector<std::string>(argv + 1, argv + argc));
    switch (arguments.what) {
    case Arguments::Help:
        printUsage(stdout, true);
        return 0;
    case Arguments::Version:
        std::printf("%s\n", versionLine().c_str());
        return 0;
    case Arguments::Wrong:
        std::fprintf(stderr, "kestrune-host: %s\n", arguments.error.c_str());
        printUsage(stderr, false);
        return 2;
    case Arguments::Run:
        break;
    }
    const Options& options = arguments.options;

    std::ifstream scriptFile;
    if (!options.script.empty()) {
        scriptFile.open(options.script);
        if (!scriptFile) {
            std::fprintf(stderr, "kestrune-host: cannot open %s\n", options.script.c_str());
            return 2;
        }
    }
    // The plugin keeps its files in the working directory: move there before
    // loading it, with the module's path made absolute first.
    std::error_code ec;
    const std::string pluginPath = std::filesystem::absolute(options.plugin, ec).string();
    GuiOptions window = options.window;
    std::string error;
    if (!window.screenshot.empty()) {
        window.screenshot = std::filesystem::absolute(window.screenshot, ec).string();
        if (!canWrite(window.screenshot, &error)) {
            std::fprintf(stderr, "kestrune-host: %s\n", error.c_str());
            return 2;
        }
    }
    // A window that cannot show fails now, not after the script.
    if (options.gui && !checkDisplay(window, &error)) {
        std::fprintf(stderr, "kestrune-host: %s\n", error.c_str());
        return 2;
    }
    if (!options.dir.empty()) {
        std::filesystem::create_directories(options.dir, ec);
        std::filesystem::current_path(options.dir, ec);
        if (ec) {
            std::fprintf(stderr, "kestrune-host: cannot work in %s: %s\n", options.dir.c_str(),
                         ec.message().c_str());
            return 2;
        }
    }

    Session session(pluginPath, options.echo);
    if (!session.load(&error)) {
        std::fprintf(stderr, "kestrune-host: %s\n", error.c_str());
        return 2;
    }

    // With a window and no script, the window is the console.
    const bool readLines = !options.script.empty() || !options.gui;
    std::istream& in = options.script.empty() ? std::cin : scriptFile;
    const bool prompt = options.script.empty() && sim::stdinIsTerminal();
    bool failed = false;
    for (std::string line; readLines && !session.quitting();) {
        if (prompt) {
            std::fputs("kestrune> ", stdout);
            std::fflush(stdout);
        }
        if (!std::getline(in, line)) {
            // The prompt is still on the line: what follows starts a new one.
            if (prompt)
                std::fputc('\n', stdout);
            break;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!session.runReported(line))
            failed = true;
    }
    if (options.gui && !session.quitting()) {
        const LineRunner runLine = [&](const std::string& line) {
            if (!session.runReported(line))
                failed = true;
            return !session.quitting();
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
