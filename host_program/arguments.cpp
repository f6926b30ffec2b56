// The host program's command line: its options, its usage and its version.
// CLI11 reads the command line and writes the usage; the host's own checks
// come after, so that every mistake is told in the host's words.
//
// Index:
//   - The options
//   - Usage
//   - Reading the command line
//   - Version
#include "host_program/program.h"
#include "host/platform.h"

#include <CLI/CLI.hpp>
#include <imgui.h>

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace {

//-----------------------------------------------------------------------------
// The options
//-----------------------------------------------------------------------------

constexpr const char* kAbout =
    "Runs host console lines against the plugin and prints what happens, one line\n"
    "per event: \"log: TEXT\", \"cmd: TEXT\", \"host: TEXT\".\n";
constexpr const char* kNoWindow =
    "This host was built without a window: --gui, --frames and --screenshot are not\n"
    "available (the Windows build never has them).\n";
constexpr int kMaxWindowFrames = 100000;
constexpr std::size_t kMaxLongestLine = std::size_t{1} << 30;

// What the command line holds, as the library read it: each option's
// results, raw, for the checks that follow.
struct CommandLine {
    CLI::App app{"", "kestrune-host"};
    std::vector<std::string> scripts;
    CLI::Option* script = nullptr;  // every argument that is no option, to tell two scripts
    CLI::Option* plugin = nullptr;
    CLI::Option* dir = nullptr;
    CLI::Option* echo = nullptr;
    CLI::Option* gui = nullptr;
    CLI::Option* frames = nullptr;
    CLI::Option* screenshot = nullptr;
    CLI::Option* maxLine = nullptr;
    CLI::Option* version = nullptr;

    CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;
};

CommandLine::CommandLine()
{
    app.set_help_flag();  // added again below, in its place in the list
    app.allow_extras();   // an unknown option is the host's to name
    app.allow_windows_style_options(false);
    // An option given twice keeps its last value, as a shell user expects.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Each takes at most one value and never an option in its place: "--dir
    // --gui" is a folder forgotten, which the checks then name.
    const auto value = [this](const char* name, const char* type, const std::string& what) {
        return app.add_option(name, what)->type_name(type)->expected(0, 1);
    };
    const auto flag = [this](const char* name, const std::string& what) { return app.add_flag(name, what); };
    plugin = value("--plugin", "FILE", "the plugin module to load (default: Kestrune beside this program)");
    dir = value("--dir", "DIR",
                "the host's working directory, where the plugin keeps its\n"
                "files (made if missing; default: the current one)");
    echo = flag("--echo", "print each console line as \"> LINE\" before what it causes");
    gui = flag("--gui", "after the script, show the settings page in a window");
    frames = value("--frames", "N",
                   "show the window for N frames (1 to 100000), then close it\n"
                   "(implies --gui)");
    screenshot = value("--screenshot", "FILE",
                       "save the window's last frame (the 3rd unless --frames) as a\n"
                       "PNG; needs no display (implies --gui)");
    maxLine = value("--max-line", "BYTES",
                    "the longest script line run (default: 1048576, 1 MiB); a\n"
                    "longer one is an error line, and the lines after it run");
    version = flag("--version", "print the versions this host was built with");
    app.set_help_flag("-h,--help", "print this help");
    script = app.add_option("SCRIPT", scripts,
                            "host console lines, one per line (default: standard input;\n"
                            "type \"help\" at the prompt for the lines)")
                 ->type_name("")
                 ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

//-----------------------------------------------------------------------------
// Usage
//-----------------------------------------------------------------------------

// The host's usage: the synopsis, wrapped as a terminal of 80 columns shows
// it, then what the host does, then one line or more for each option.
class Usage : public CLI::Formatter {
public:
    static constexpr std::size_t kWidth = 80;
    static constexpr std::size_t kColumn = 21;  // where the options' texts start

    Usage() { column_width(kColumn); }

    std::string make_usage(const CLI::App* app, std::string) const override
    {
        std::string out = "usage: kestrune-host";
        std::size_t column = out.size();
        for (const CLI::Option* option : app->get_options()) {
            if (option == app->get_help_ptr() || option->get_name() == "--version")
                continue;
            const std::string type = option->get_type_name();
            const std::string item = "[" + option->get_name() + (type.empty() ? "" : " " + type) + "]";
            if (column + 1 + item.size() > kWidth) {
                out += "\n" + std::string(kColumn - 1, ' ');
                column = kColumn - 1;
            }
            out += " " + item;
            column += 1 + item.size();
        }
        out += "\n       kestrune-host --help | --version\n";
        if (!guiAvailable())
            out += kNoWindow;
        return out;
    }

    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode) const override
    {
        std::string out = make_usage(app, name) + kAbout;
        for (const CLI::Option* option : app->get_options())
            out += make_option(option, !option->nonpositional());
        return out;
    }

    // The type's name for an option that takes a value; nothing for SCRIPT,
    // which the library would mark as taking several.
    std::string make_option_opts(const CLI::Option* option) const override
    {
        return option->nonpositional() ? CLI::Formatter::make_option_opts(option) : std::string();
    }

    // "-h, --help", as the old usage wrote it.
    std::string make_option_name(const CLI::Option* option, bool positional) const override
    {
        std::string name = option->get_name(positional, true);
        for (std::size_t comma = name.find(','); comma != std::string::npos; comma = name.find(',', comma + 2))
            name.replace(comma, 1, ", ");
        return name;
    }
};

}  // namespace

std::string usageText(bool full)
{
    CommandLine line;
    const Usage usage;
    if (full)
        return usage.make_help(&line.app, "kestrune-host", CLI::AppFormatMode::Normal);
    return usage.make_usage(&line.app, "kestrune-host") + "Run kestrune-host --help for what each option does.\n";
}

//-----------------------------------------------------------------------------
// Reading the command line
//-----------------------------------------------------------------------------

namespace {

// The arguments as the library takes them: last first, and "--name=" as
// "--name" with an empty value, which the checks refuse (the library would
// take the next argument for it).
std::vector<std::string> forTheLibrary(const std::vector<std::string>& args)
{
    std::vector<std::string> out;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        optionsEnded = optionsEnded || arg == "--";
        const bool emptyValue = arg.size() > 3 && arg.rfind("--", 0) == 0 && arg.find('=') == arg.size() - 1;
        if (optionsEnded || !emptyValue) {
            out.push_back(arg);
            continue;
        }
        out.push_back(arg.substr(0, arg.size() - 1));
        out.emplace_back();
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// What is wrong with the command line, in the host's words; empty when
// nothing is. The library takes what it is given; the host's rules are here.
std::string wrongIn(const CommandLine& line)
{
    // The library keeps the "--" that ends the options among what it did not know.
    for (const std::string& unknown : line.app.remaining())
        if (unknown != "--")
            return "unknown option " + unknown.substr(0, unknown.find('='));
    const std::vector<std::string>& scripts = line.script->results();
    if (scripts.size() > 1)
        return "two scripts given: " + scripts[0] + " and " + scripts[1];
    for (const CLI::Option* flag : {line.echo, line.gui, line.version})
        for (const std::string& given : flag->results())
            if (given != "true")
                return flag->get_name() + " takes no value";
    for (const CLI::Option* option : {line.plugin, line.dir, line.frames, line.screenshot, line.maxLine})
        for (const std::string& given : option->results())
            if (given.empty())
                return option->get_name() + " needs a value";
    if (!guiAvailable())
        for (const CLI::Option* option : {line.gui, line.frames, line.screenshot})
            if (option->count() > 0)
                return option->get_name() + ": this host was built without a window";
    return {};
}

// The last value given, or empty.
std::string lastValue(const CLI::Option* option)
{
    return option->results().empty() ? std::string() : option->results().back();
}

// The whole of `text` as a number from `first` to `last`.
template <typename Number>
bool numberIn(const std::string& text, Number first, Number last, Number* out)
{
    const char* const end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, *out);
    return ec == std::errc() && stop == end && *out >= first && *out <= last;
}

Arguments wrong(std::string error)
{
    Arguments out;
    out.what = Arguments::Wrong;
    out.error = std::move(error);
    return out;
}

}  // namespace

Arguments parseArguments(const std::vector<std::string>& args)
{
    CommandLine line;
    Arguments out;
    try {
        line.app.parse(forTheLibrary(args));
    } catch (const CLI::CallForHelp&) {
        // Asked for help, the user gets it, whatever else the line holds.
        out.what = Arguments::Help;
        return out;
    } catch (const CLI::ParseError& e) {
        return wrong(e.what());
    }
    if (std::string error = wrongIn(line); !error.empty())
        return wrong(std::move(error));
    if (line.version->count() > 0) {
        out.what = Arguments::Version;
        return out;
    }
    Options& o = out.options;
    o.script = lastValue(line.script);
    o.dir = lastValue(line.dir);
    o.echo = line.echo->count() > 0;
    o.gui = line.gui->count() + line.frames->count() + line.screenshot->count() > 0;
    o.window.screenshot = lastValue(line.screenshot);
    if (line.frames->count() > 0 && !numberIn(lastValue(line.frames), 1, kMaxWindowFrames, &o.window.frames))
        return wrong("--frames must be 1 to 100000");
    if (!o.window.screenshot.empty() && o.window.frames == 0)
        o.window.frames = 3;
    if (line.maxLine->count() > 0 && !numberIn(lastValue(line.maxLine), std::size_t{1}, kMaxLongestLine, &o.longestLine))
        return wrong("--max-line must be 1 to " + std::to_string(kMaxLongestLine));
    // The plugin's file name is the build's: Kestrune.so, or Kestrune.dll.
    o.plugin = line.plugin->count() > 0 ? std::filesystem::path(lastValue(line.plugin))
                                        : sim::programDirectory() / KESTRUNE_PLUGIN_FILE;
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
