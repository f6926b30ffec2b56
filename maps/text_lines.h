// Lines of a file's text as the plugin's readers take them.
#pragma once

#include <string_view>

// Takes the first line off `text` and returns it without its line end. The
// files are read as bytes on every platform, so a CRLF line end is folded
// here; a carriage return without its line feed is an ordinary character of
// the line. Call while `text` is not empty.
inline std::string_view takeLine(std::string_view& text)
{
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}
