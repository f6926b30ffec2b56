// Byte rules of the texts the plugin takes from files and shows or sends:
// which bytes may stand on a line of the settings file or in a console
// command, and where a UTF-8 text may be cut without splitting a character.
#pragma once

#include <cstddef>
#include <string_view>

// A control character: a C0 byte or DEL. None may stand in an identity line,
// a training code or a load command's argument.
inline bool isControlByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// A byte inside a UTF-8 character, after its first.
inline bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The most bytes of `text`, at most `limit`, that end between two characters:
// `limit` moved back over the continuation bytes of a character it would
// split. A character has at most three, so a run of stray ones (a text that
// is not UTF-8) does not shorten the text further: `limit` then stands.
inline std::size_t utf8PrefixBytes(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    std::size_t cut = limit;
    for (int back = 0; back < 3 && cut > 0 && isUtf8Continuation(text[cut]); ++back)
        --cut;
    return isUtf8Continuation(text[cut]) ? limit : cut;
}

// Where a suffix of `text` that starts at `from` or just after it begins
// between two characters: `from` moved on over at most three continuation bytes.
inline std::size_t utf8SuffixStart(std::string_view text, std::size_t from)
{
    for (int ahead = 0; ahead < 3 && from < text.size() && isUtf8Continuation(text[from]); ++ahead)
        ++from;
    return from;
}

// The end of the character that starts at `at` (`at` < text's size): the
// byte after it and its continuation bytes.
inline std::size_t utf8CharacterEnd(std::string_view text, std::size_t at)
{
    std::size_t end = at + 1;
    while (end < text.size() && isUtf8Continuation(text[end]))
        ++end;
    return end;
}
