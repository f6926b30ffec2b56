// The windowed host: the settings window, a console pane and buttons for the
// game's events, in a real window (SDL2 and OpenGL 3). Built where SDL2 is
// found; elsewhere the host runs headless only.
#pragma once

#include "host_program/ui_driver.h"

#include <deque>
#include <functional>
#include <string>

struct GuiOptions {
    int frames = 0;          // close after this many frames (0: when the user closes it)
    std::string screenshot;  // then save a PNG of the window's last frame here
};

// Runs one host console line, and reports it when it is wrong. False when
// the session is to end (the line was `quit`).
using LineRunner = std::function<bool(const std::string& line)>;

// True when this host was built with a window.
bool guiAvailable();

// Whether the picture may be saved at FILE, asked before the script runs
// (a picture that cannot be saved should not cost the whole script first)
// and again just before the save (the script may have changed what is
// there). FILE must be a regular file the host may read and write, or a
// link to one (the file it names is replaced, the link kept), or a new name
// in a folder the host may write. False, with a message, when it is not.
bool checkScreenshot(const std::string& file, std::string* error);

// Whether runGui can work here: a window the user can see, or, for a
// screenshot, any drawing surface (none needs a display). Asked before the
// script runs, so that a missing display fails at once. False, with a
// message, when it cannot.
bool checkDisplay(const GuiOptions& options, std::string* error);

// Opens the window and runs it until it is closed, or for the frames asked
// for. `console` holds the lines the host printed, newest last. False, with a
// message, when the window or the picture cannot be made.
bool runGui(UiDriver& ui, const GuiOptions& options, const LineRunner& runLine,
            const std::deque<std::string>& console, std::string* error);
