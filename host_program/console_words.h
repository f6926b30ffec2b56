// Reading a console line word by word: the one rule every line of the host
// follows, its own lines, `file` and `ui` alike. Words stand between blanks
// (spaces and tabs); a word that opens with a double quote runs to the next
// double quote, blanks and all (a name with spaces), the quotes not part of
// it. A double quote inside a word that did not open with one is a character
// like any other.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

constexpr std::string_view kBlanks = " \t";

// `text` without the blanks at its front.
inline std::string_view skipBlanks(std::string_view text)
{
    const std::size_t from = text.find_first_not_of(kBlanks);
    return from == std::string_view::npos ? std::string_view() : text.substr(from);
}

inline bool nothingLeft(std::string_view rest) { return skipBlanks(rest).empty(); }

// The next word of `rest`, taken off its front. False when there is none, or
// when its opening double quote is not closed (then `rest` is left at it).
inline bool takeWord(std::string_view& rest, std::string* word, bool* quoted = nullptr)
{
    rest = skipBlanks(rest);
    if (rest.empty())
        return false;
    if (rest.front() == '"') {
        const std::size_t close = rest.find('"', 1);
        if (close == std::string_view::npos)
            return false;
        *word = std::string(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
        if (quoted)
            *quoted = true;
        return true;
    }
    const std::size_t end = std::min(rest.find_first_of(kBlanks), rest.size());
    *word = std::string(rest.substr(0, end));
    rest.remove_prefix(end);
    if (quoted)
        *quoted = false;
    return true;
}

// What a usage message adds for the slip easiest to make in a line of
// names: a double quote opened and never closed.
inline std::string unclosedQuoteNote(std::string_view line)
{
    return std::count(line.begin(), line.end(), '"') % 2 != 0 ? "; a double quote is not closed" : "";
}
