// The host program's own parts, shared by its files and by nothing else:
//   main.cpp            what runs: the checks before the script, the loop
//   arguments.cpp       the command line: options, usage, version
//   script_reader.cpp   the script's lines, read with a bound on each
//   console_lines.cpp   the console lines a script or the prompt gives
#pragma once

#include "host/game.h"
#include "host_program/gui.h"
#include "host_program/ui_driver.h"

#include <cstddef>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

//-----------------------------------------------------------------------------
// Arguments (arguments.cpp)
//-----------------------------------------------------------------------------

// The longest script line the host takes unless told otherwise (--max-line).
inline constexpr std::size_t kLongestLine = 1024 * 1024;

struct Options {
    std::filesystem::path plugin;
    std::string dir;
    std::string script;
    bool gui = false;
    bool echo = false;
    std::size_t longestLine = kLongestLine;
    GuiOptions window;
};

struct Arguments {
    enum What { Run, Help, Version, Wrong } what = Run;
    Options options;
    std::string error;  // what is wrong, for Wrong
};

// Reads the command line; no effects, so that every answer can be tested by
// running the program. "--name=value" is read as "--name value".
Arguments parseArguments(const std::vector<std::string>& args);
// The synopsis; with `full`, what each option does.
std::string usageText(bool full);
// What the host was built from and with, on one line.
std::string versionLine();

//-----------------------------------------------------------------------------
// The script's lines (script_reader.cpp)
//-----------------------------------------------------------------------------

// Reads a script one line at a time, from a file or standard input, without
// a line end (LF, or CR LF). A line longer than the bound is passed over as
// it comes, never gathered whole: an endless line (a device, a pipe that
// never ends its line) costs no memory, and the lines after it still run.
class ScriptReader {
public:
    enum Read { line, tooLong, end, failed };

    ScriptReader(std::FILE* in, std::size_t longest) : in_(in), longest_(longest) {}

    // The next line into `line`; `tooLong` leaves it empty, `failed` says why
    // in failure().
    Read next(std::string& line);
    // The number of the line read last, counting from 1.
    std::size_t lineNumber() const { return number_; }
    // The system's reason when the read failed.
    const std::string& failure() const { return failure_; }

private:
    std::FILE* in_;
    std::size_t longest_;
    std::size_t number_ = 0;
    std::string failure_;
};

// "1 MiB" for a bound of whole mebibytes, else "N bytes".
std::string byteCount(std::size_t bytes);

//-----------------------------------------------------------------------------
// Console lines (console_lines.cpp)
//-----------------------------------------------------------------------------

class Session {
public:
    Session(std::filesystem::path pluginPath, bool echo)
        : pluginPath_(std::move(pluginPath)),
          echo_(echo),
          host_([this](const std::string& line) { print(line); }),
          ui_([this] { return host_.settingsWindow(); },
              [this](const std::string& text) { host_.say(text); }) {}

    bool load(std::string* error) { return host_.loadPlugin(pluginPath_, error); }
    void unload() { host_.unloadPlugin(); }
    UiDriver& ui() { return ui_; }
    // What the host printed, newest last, for a console pane to show.
    const std::deque<std::string>& console() const { return console_; }

    // True once no more lines are to run: `quit` has run, or the host's
    // output could not be written (outputFailure()).
    bool stopped() const { return quit_ || !outputFailure_.empty(); }
    // Why standard output or error could not be written, or empty. The
    // first failure only: a run that cannot say what happens ends there.
    const std::string& outputFailure() const { return outputFailure_; }

    // One line on stdout, kept for the console pane too.
    void print(const std::string& line);
    // Runs one line and reports it on stderr when it is wrong. False then.
    bool runReported(const std::string& line);
    // Reports on stderr a line that was not run: "error: WHAT: MESSAGE".
    void report(std::string_view what, const std::string& message);
    // Runs one console line. False, with a message, when it is wrong.
    bool run(const std::string& line, std::string* error);

private:
    // The host's own lines of a fixed number of words, and what each does.
    using Words = std::vector<std::string>;
    struct OwnLine {
        const char* name;
        std::size_t words;  // after the name
        const char* usage;
        bool (Session::*run)(const Words& words, std::string* error);
    };
    static const OwnLine* ownLine(std::string_view name);
    bool runOwnLine(const OwnLine& own, std::string_view args, std::string* error);
    bool helpLine(const Words& words, std::string* error);
    bool quitLine(const Words& words, std::string* error);
    bool matchEndLine(const Words& words, std::string* error);
    bool matchStartLine(const Words& words, std::string* error);
    bool statLine(const Words& words, std::string* error);
    bool localPlayerLine(const Words& words, std::string* error);
    bool pluginLine(const Words& words, std::string* error);
    bool eventLine(std::string_view args, std::string* error);
    void printHelp();
    bool consoleLine(const std::string& line, std::string* error);

    bool fileLine(std::string_view args, std::string* error);
    void noteSwitchedOff();
    bool changeFile(bool add, const std::string& path, std::string* error);
    bool writeFile(const std::string& path, const std::string& text, std::string* error);
    bool makeFifo(const std::string& path, std::string* error);
    bool changeMode(const std::string& path, const std::string& mode, std::string* error);
    bool setReadOnly(const std::string& path, bool readOnly, std::string* error);
    bool unloadChecked(std::string* error);

    void write(std::FILE* to, const char* name, const std::string& line);
    void keep(const std::string& line);

    std::filesystem::path pluginPath_;
    bool echo_ = false;
    bool quit_ = false;
    bool switchedOffNoted_ = false;  // the host said once that the plugin is off
    std::string outputFailure_;
    std::deque<std::string> console_;
    sim::Host host_;
    UiDriver ui_;
};
