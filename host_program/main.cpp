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
//   - Checks before the script
//   - main
//
// The rest of the program stands beside this file, behind
// host_program/program.h: the command line in arguments.cpp, the console
// lines in console_lines.cpp.
#include "host_program/program.h"
#include "host/platform.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

//-----------------------------------------------------------------------------
// Checks before the script
//-----------------------------------------------------------------------------

namespace {

// Opens SCRIPT. A folder would open and read as empty: the host would run
// nothing and say nothing. A FIFO is waited on, as for any script read from
// a pipe (`kestrune-host <(...)`). A device is no script: /dev/zero would be
// read as one endless line, into all the memory there is.
bool openScript(const std::string& script, std::ifstream& in, std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_type type = fs::status(script, ec).type();
    if (type == fs::file_type::directory) {
        *error = "cannot open " + script + ": " + std::strerror(EISDIR);
        return false;
    }
    // Not there, or not to be looked at: the open below gives the reason.
    const bool readable = type == fs::file_type::regular || type == fs::file_type::fifo ||
                          type == fs::file_type::not_found || ec;
    if (!readable) {
        *error = script + ": not a regular file or pipe";
        return false;
    }
    errno = 0;
    in.open(script);
    if (!in) {
        *error = "cannot open " + script + ": " + std::strerror(errno != 0 ? errno : ENOENT);
        return false;
    }
    return true;
}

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
    std::string error;
    if (!options.script.empty() && !openScript(options.script, scriptFile, &error)) {
        std::fprintf(stderr, "kestrune-host: %s\n", error.c_str());
        return 2;
    }
    // The plugin keeps its files in the working directory: move there before
    // loading it, with the module's path made absolute first.
    std::error_code ec;
    const std::string pluginPath = std::filesystem::absolute(options.plugin, ec).string();
    GuiOptions window = options.window;
    if (!window.screenshot.empty()) {
        window.screenshot = std::filesystem::absolute(window.screenshot, ec).string();
        if (!checkScreenshot(window.screenshot, &error)) {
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
