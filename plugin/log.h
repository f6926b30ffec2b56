// The plugin's one path to the host's console log.
#pragma once

#include "host/wrappers.h"

#include <fmt/format.h>

#include <memory>
#include <utility>

// The module's own copy of the host's console handle, taken by onLoad. Log
// lines go through it rather than through the plugin object's handle, so that
// code with no object at hand (the folder scan) can log too.
extern std::shared_ptr<CVarManagerWrapper> moduleCvars;

// Formats with fmt's replacement fields ("{}"; "{{" and "}}" for braces) and
// writes one line to the host's console log. Without a host handle, nothing.
template <typename... Args>
void logLine(fmt::format_string<Args...> format, Args&&... args)
{
    if (!moduleCvars)
        return;
    moduleCvars->log(fmt::format(format, std::forward<Args>(args)...));
}
