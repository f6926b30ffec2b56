// Reading a console line word by word, as every line of the host that takes
// a name takes it: a run of characters up to a space, or whatever stands
// between double quotes (a name with spaces).
#pragma once

#include <string>
#include <string_view>

// The next word of `rest`, taken off its front. False when there is none, or
// when its opening double quote is not closed.
inline bool takeWord(std::string_view& rest, std::string* word, bool* quoted = nullptr)
{
    const std::size_t from = rest.find_first_not_of(' ');
    if (from == std::string_view::npos) {
        rest = {};
        return false;
    }
    rest.remove_prefix(from);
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
    const std::size_t end = rest.find(' ');
    *word = std::string(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    if (quoted)
        *quoted = false;
    return true;
}

inline bool nothingLeft(std::string_view rest) { return rest.find_first_not_of(' ') == std::string_view::npos; }
