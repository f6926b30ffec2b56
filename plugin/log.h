// The plugin's one path to the host's console log.
#pragma once

#include "host/wrappers.h"
#include "maps/text_bytes.h"

#include <fmt/format.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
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

// The most bytes of a text from a file (a pack's code, a map's path, an
// error that quotes one) that a log line carries: a flood in a hand-edited
// file must not go to the host's console at every match end.
inline constexpr std::size_t kLoggedTextBytes = 512;

// `text` as a log line carries it: whole when it fits kLoggedTextBytes, else
// cut so that with "..." after it it does, before a UTF-8 character the cut
// would split.
inline std::string loggedText(std::string_view text)
{
    if (text.size() <= kLoggedTextBytes)
        return std::string(text);
    constexpr std::string_view kMore = "...";
    std::string out(text.substr(0, utf8PrefixBytes(text, kLoggedTextBytes - kMore.size())));
    out += kMore;
    return out;
}
