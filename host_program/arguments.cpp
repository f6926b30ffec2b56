// The host program's command line: its options, its usage and its version.
//
// Index:
//   - Usage
//   - Options
//   - Version
#include "host_program/program.h"
#include "host/platform.h"

#include <imgui.h>

#include <charconv>
#include <filesystem>
#include <optional>

//-----------------------------------------------------------------------------
// Usage
//-----------------------------------------------------------------------------

namespace {

constexpr const char* kSynopsis =
    "usage: kestrune-host [--plugin FILE] [--dir DIR] [--echo] [--gui] [--frames N]\n"
    "                     [--screenshot FILE] [SCRIPT]\n"
    "       kestrune-host --help | --version\n";
// The limits in this text are written out by hand: 100000 repeats kMaxWindowFrames and "the 3rd"
// repeats the default set at the end of parseArguments. Change them together.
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
// The error message for --frames spells this number out as well.
constexpr int kMaxWindowFrames = 100000;

}  // namespace

// The caller picks the stream and the length: the synopsis is printed in both forms, and the short
// one ends with a pointer to --help instead of the option list.
void printUsage(std::FILE* to, bool full)
{
    std::fputs(kSynopsis, to);
    if (!guiAvailable())
        std::fputs(kNoWindow, to);
    std::fputs(full ? kOptions : "Run kestrune-host --help for what each option does.\n", to);
}

//-----------------------------------------------------------------------------
// Options
//-----------------------------------------------------------------------------

Arguments parseArguments(const std::vector<std::string>& args)
{
    Arguments out;
    Options& o = out.options;
    // Marks the result as wrong and returns a copy of it, so "return wrong(...)" ends the parse at
    // the first mistake. Options read before it stay filled in.
    const auto wrong = [&](std::string error) {
        out.what = Arguments::Wrong;
        out.error = std::move(error);
        return out;
    };
    // Asked for help, the user gets it, whatever else the line holds.
    for (const std::string& arg : args) {
        // After "--" a word is a script name, not an option: "-- --help" names a script called
        // --help.
        if (arg == "--")
            break;
        // Only the exact words count, even in the place of a value: "--dir -h" gives the help.
        // "--help=x" is not matched here and ends below as an unknown option.
        if (arg == "-h" || arg == "--help") {
            out.what = Arguments::Help;
            return out;
        }
    }
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> value;
        // Only words starting with "--" are split, so a script named "a=b" stays whole. The first
        // '=' decides: "--dir=a=b" gives the value "a=b".
        if (!optionsEnd && arg.rfind("--", 0) == 0) {
            if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
                // The value must be copied before the resize below cuts it off.
                value = arg.substr(eq + 1);
                arg.resize(eq);
            }
        }
        // A lone "-" is too short to be an option and is taken as the script name, while "-x" goes
        // on to be refused as unknown.
        const bool isOption = !optionsEnd && arg.size() > 1 && arg[0] == '-';
        if (!isOption) {
            // An empty argument leaves the script empty, so it does not count as a script given.
            if (!o.script.empty())
                return wrong("two scripts given: " + o.script + " and " + arg);
            o.script = arg;
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        // Each option must stand in one of these two lists, or it is refused before the chain that
        // stores it.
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
            // Steps over the value so that the loop does not read it as an argument of its own. A
            // value that starts with '-' has to be given as "--dir=-x".
            value = args[++i];
        }
        // Catches both "--dir=" and "--dir" followed by an empty argument.
        if (takesValue && value->empty())
            return wrong(arg + " needs a value");
        const bool window = arg == "--gui" || arg == "--frames" || arg == "--screenshot";
        // Refused before anything is stored, so a build without a window never gets o.gui set
        // here.
        if (window && !guiAvailable())
            return wrong(arg + ": this host was built without a window");

        // Parsing goes on after this, so a later mistake still wins: "--version --bad" ends as
        // Wrong.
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
            // The whole text must be a number: "12x" stops early and fails the end test, "+5" does
            // not parse, and a number too large for an int sets ec. "0" and "-5" parse but fail
            // the range.
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > kMaxWindowFrames)
                return wrong("--frames must be 1 to 100000");
        }
    }
    // Done after the loop so that the order of the options does not matter. "--frames 0" was
    // refused above, so 0 means no count was given: "--screenshot a.png" alone gets 3 frames, with
    // "--frames 10" it keeps 10.
    if (!o.window.screenshot.empty() && o.window.frames == 0)
        o.window.frames = 3;
    // The plugin's file name is the build's: Kestrune.so, or Kestrune.dll.
    if (o.plugin.empty())
        o.plugin = (std::filesystem::path(sim::programDirectory()) / KESTRUNE_PLUGIN_FILE).string();
    return out;
}

//-----------------------------------------------------------------------------
// Version
//-----------------------------------------------------------------------------

std::string versionLine()
{
    // The ImGui version and the colour count are constants of the headers this program was
    // compiled with, so they describe the build and not the plugin it loads.
    return std::string("kestrune-host ") + KESTRUNE_VERSION + ", Dear ImGui " + IMGUI_VERSION + ", " +
           std::to_string(static_cast<int>(ImGuiCol_COUNT)) + " style colours";
}
