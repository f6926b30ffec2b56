// The host's settings window, drawn headless, and the `ui` console lines that
// act on it through Dear ImGui's own input.
#pragma once

#include "host/sim.h"

#include <memory>
#include <string>

class UiDriver {
public:
    explicit UiDriver(sim::Host& host);
    ~UiDriver();

    // Runs one `ui` line, given without its leading "ui ". False, with a
    // message, when the line is wrong or names nothing on the page.
    bool run(const std::string& args, std::string* error);

private:
    struct State;
    std::unique_ptr<State> state_;
};
