// kestrune-host: a stand-in for the game's mod host. It loads the plugin
// module, runs a script of host console lines against it, and prints what
// happens, one line per event:
//   log: TEXT    a line the plugin wrote to the console log
//   cmd: TEXT    a command the plugin issued
//   host: TEXT   what the host and the simulated game say
// A bad line gives "error: LINE: MESSAGE" on stderr; the exit code is then 1.
// With --gui the settings page, these lines and buttons for the game's events
// show in a window, after the script (if any) has run. A wrong command line
// gives the reason and the usage on stderr, and exit code 2; so does a start
// that fails, a script that cannot be read to its end, output that cannot be
// written, and anything thrown that nothing else caught.
//
// Index:
//   - Saying what went wrong
//   - Checks before the script
//   - The script
//   - main
//
// The rest of the program stands beside this file, behind
// host_program/program.h: the command line in arguments.cpp, the script's
// lines in script_reader.cpp, the console lines in console_lines.cpp.
#include "host_program/program.h"
#include "host/platform.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string_view>

namespace {

//-----------------------------------------------------------------------------
// Saying what went wrong
//-----------------------------------------------------------------------------

constexpr int kStartFailed = 2;  // the exit code when the run could not start, or not go on

// "kestrune-host: WHAT" on stderr, where nothing more can be done if it
// fails. It takes no memory: it also says that there is none left.
void sayProblem(std::string_view what)
{
    std::fprintf(stderr, "kestrune-host: %.*s\n", static_cast<int>(what.size()), what.data());
    std::fflush(stderr);
}

// Text for stdout, whole: false, with the reason said, when it could not be written.
bool writeOut(const std::string& text)
{
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
        return true;
    sayProblem(std::string("cannot write standard output: ") + std::strerror(errno != 0 ? errno : EIO));
    return false;
}

//-----------------------------------------------------------------------------
// Checks before the script
//-----------------------------------------------------------------------------

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// Opens SCRIPT. A folder would open and read as empty: the host would run
// nothing and say nothing. A FIFO is waited on, as for any script read from
// a pipe (`kestrune-host <(...)`). A device is no script: /dev/zero would be
// read as one endless line.
bool openScript(const std::string& script, File& in, std::string* error)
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
    in.reset(std::fopen(script.c_str(), "rb"));
    if (!in) {
        *error = "cannot open " + script + ": " + std::strerror(errno != 0 ? errno : ENOENT);
        return false;
    }
    return true;
}

// Everything that can fail before the plugin is loaded fails here: the
// script, the picture's file, the display, the working directory. The
// plugin keeps its files in the working directory: the paths given are made
// absolute before the host moves there.
bool prepare(Options& options, File& script, std::string* error)
{
    if (!options.script.empty() && !openScript(options.script, script, error))
        return false;
    std::error_code ec;
    options.plugin = std::filesystem::absolute(options.plugin, ec);
    GuiOptions& window = options.window;
    if (!window.screenshot.empty()) {
        window.screenshot = std::filesystem::absolute(window.screenshot, ec).string();
        if (!checkScreenshot(window.screenshot, error))
            return false;
    }
    // A window that cannot show fails now, not after the script.
    if (options.gui && !checkDisplay(window, error))
        return false;
    if (options.dir.empty())
        return true;
    std::filesystem::create_directories(options.dir, ec);
    std::filesystem::current_path(options.dir, ec);
    if (ec) {
        *error = "cannot work in " + options.dir + ": " + ec.message();
        return false;
    }
    return true;
}

//-----------------------------------------------------------------------------
// The script
//-----------------------------------------------------------------------------

// Runs the script's lines, or at a terminal what the user types, until its
// end, `quit`, or output that cannot be written. False, with the reason,
// when the script could not be read to its end. `failed` tells of a wrong line.
bool runScript(Session& session, const Options& options, std::FILE* in, bool& failed, std::string* error)
{
    const bool prompt = options.script.empty() && sim::stdinIsTerminal();
    ScriptReader reader(in, options.longestLine);
    std::string line;
    while (!session.stopped()) {
        if (prompt) {
            std::fputs("kestrune> ", stdout);
            std::fflush(stdout);
        }
        const ScriptReader::Read read = reader.next(line);
        if (read == ScriptReader::end) {
            // The prompt is still on the line: what follows starts a new one.
            if (prompt)
                std::fputc('\n', stdout);
            return true;
        }
        if (read == ScriptReader::failed) {
            *error = "cannot read " + (options.script.empty() ? std::string("standard input") : options.script) +
                     ": " + reader.failure();
            return false;
        }
        if (read == ScriptReader::tooLong) {
            session.report("line " + std::to_string(reader.lineNumber()), "longer than " + byteCount(options.longestLine));
            failed = true;
            continue;
        }
        if (!session.runReported(line))
            failed = true;
    }
    return true;
}

// The window, after the script: its console line and buttons run lines too.
bool runWindow(Session& session, const Options& options, bool& failed, std::string* error)
{
    const LineRunner runLine = [&](const std::string& line) {
        if (!session.runReported(line))
            failed = true;
        return !session.stopped();
    };
    return runGui(session.ui(), options.window, runLine, session.console(), error);
}

// Loads the plugin, runs the script and the window, unloads the plugin.
int run(Options& options)
{
    File script;
    std::string error;
    if (!prepare(options, script, &error)) {
        sayProblem(error);
        return kStartFailed;
    }
    Session session(options.plugin, options.echo);
    if (!session.load(&error)) {
        sayProblem(error);
        return kStartFailed;
    }
    bool failed = false;
    // With a window and no script, the window is the console.
    const bool readLines = !options.script.empty() || !options.gui;
    bool ok = !readLines || runScript(session, options, script ? script.get() : stdin, failed, &error);
    if (ok && options.gui && !session.stopped())
        ok = runWindow(session, options, failed, &error);
    session.unload();
    if (!ok) {
        sayProblem(error);
        return kStartFailed;
    }
    // Output lost is a run nobody saw: never a success.
    if (!session.outputFailure().empty()) {
        sayProblem(session.outputFailure());
        return kStartFailed;
    }
    return failed ? 1 : 0;
}

// What the command line asks for, when it is not a run.
int answer(const Arguments& arguments)
{
    switch (arguments.what) {
    case Arguments::Help:
        return writeOut(usageText(true)) ? 0 : kStartFailed;
    case Arguments::Version:
        return writeOut(versionLine() + "\n") ? 0 : kStartFailed;
    case Arguments::Wrong:
        sayProblem(arguments.error);
        std::fputs(usageText(false).c_str(), stderr);
        return kStartFailed;
    case Arguments::Run:
        break;
    }
    return 0;
}

}  // namespace

//-----------------------------------------------------------------------------
// main
//-----------------------------------------------------------------------------

int main(int argc, char** argv)
{
    // Whatever is thrown ends the run with its reason, never an abort.
    try {
        Arguments arguments = parseArguments(std::vector<std::string>(argv + 1, argv + argc));
        if (arguments.what != Arguments::Run)
            return answer(arguments);
        return run(arguments.options);
    } catch (const std::bad_alloc&) {
        sayProblem("out of memory");
    } catch (const std::exception& e) {
        sayProblem(e.what());
    } catch (...) {
        sayProblem("stopped by an unknown exception");
    }
    return kStartFailed;
}
