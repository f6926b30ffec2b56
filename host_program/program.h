// The host program's own parts, shared by its files and by nothing else:
//   main.cpp            what runs: the checks before the script, the loop
//   arguments.cpp       the command line: options, usage, version
//   console_lines.cpp   the console lines a script or the prompt gives
#pragma once

#include "host/game.h"
#include "host_program/gui.h"
#include "host_program/ui_driver.h"

#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

//-----------------------------------------------------------------------------
// Arguments (arguments.cpp)
//-----------------------------------------------------------------------------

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
Arguments parseArguments(const std::vector<std::string>& args);
// The synopsis; with `full`, what each option does.
void printUsage(std::FILE* to, bool full);
// What the host was built from and with, on one line.
std::string versionLine();

//-----------------------------------------------------------------------------
// Console lines (console_lines.cpp)
//-----------------------------------------------------------------------------

class Session {
public:
    Session(std::string pluginPath, bool echo)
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

    // True once `quit` has run: no more lines.
    bool quitting() const { return quit_; }

    // One line on stdout, kept for the console pane too.
    void print(const std::string& line);
    // Runs one line and reports it on stderr when it is wrong. False then.
    bool runReported(const std::string& line);
    // Runs one console line. False, with a message, when it is wrong.
    bool run(const std::string& line, std::string* error);

private:
    void printHelp();
    bool fileLine(std::string_view args, std::string* error);
    void noteSwitchedOff();
    bool changeFile(bool add, const std::string& path, std::string* error);
    bool writeFile(const std::string& path, const std::string& text, std::string* error);
    bool makeFifo(const std::string& path, std::string* error);
    bool changeMode(const std::string& path, const std::string& mode, std::string* error);
    bool setReadOnly(const std::string& path, bool readOnly, std::string* error);
    bool unloadChecked(std::string* error);
    void keep(const std::string& line);

    std::string pluginPath_;
    bool echo_ = false;
    bool quit_ = false;
    bool switchedOffNoted_ = false;  // the host said once that the plugin is off
    std::deque<std::string> console_;
    sim::Host host_;
    UiDriver ui_;
};
