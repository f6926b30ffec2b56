// Lines of a file's text as the plugin's readers take them: as Notepad, a
// script or an old Mac editor writes them.
#pragma once

#include <string_view>

// Takes the first line off `text` and returns it without its line end. A
// line ends at a line feed, a carriage return and a line feed, or a carriage
// return alone, mixed as they come; the last line needs none. The files are
// read as bytes on every platform, so the line ends are folded here. Call
// while `text` is not empty.
inline std::string_view takeLine(std::string_view& text)
{
    // The line feed first, then a carriage return inside the line: most
    // lines have none, and both finds are memchr's.
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    const std::size_t ret = line.find('\r');
    if (ret != std::string_view::npos && ret + 1 < line.size()) {
        // A carriage return alone: the line ends there, the rest is the next.
        text.remove_prefix(ret + 1);
        return line.substr(0, ret);
    }
    text = feed == std::string_view::npos ? std::string_view() : text.substr(feed + 1);
    if (ret != std::string_view::npos)
        line.remove_suffix(1);  // CR LF, or a CR that ends the text
    return line;
}

// Skips the UTF-8 byte-order mark that Notepad ("UTF-8 with BOM") and
// PowerShell 5 put at the start of a file. True when there was one.
inline bool skipByteOrderMark(std::string_view& text)
{
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (text.substr(0, kMark.size()) != kMark)
        return false;
    text.remove_prefix(kMark.size());
    return true;
}

// Spaces and tabs at the end of `text` dropped: what a hand edit leaves
// after a code, a path or a name, and is not part of it.
inline std::string_view withoutTrailingBlanks(std::string_view text)
{
    const std::size_t last = text.find_last_not_of(" \t");
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}
