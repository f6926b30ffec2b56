// The training-pack file "training_maps.txt".
#include "maps/training_file.h"

#include "maps/safe_write.h"
#include "maps/text_lines.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// The rows the text gives, as far as its line feeds tell: the lines with a
// comma in them. Carriage returns alone, which only files not written here
// have, make more rows than this, never fewer: the list then grows as it
// would without the count.
std::size_t countRows(std::string_view text)
{
    std::size_t rows = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (text.substr(0, end).find(',') != std::string_view::npos)
            ++rows;
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return rows;
}

// Whether `bytes` are exactly what writing `rows` stores, compared in place:
// a long list is not formatted into a second copy for it, whose fresh pages
// alone would cost more than the comparison.
bool storedAs(std::string_view bytes, const MapList& rows)
{
    const std::string lineEnd = textModeBytes("\n");
    for (const MapChoice& row : rows) {
        for (const std::string_view part : {std::string_view(row.loadArg), std::string_view(","),
                                            std::string_view(row.label), std::string_view(lineEnd)}) {
            if (bytes.substr(0, part.size()) != part)
                return false;
            bytes.remove_prefix(part.size());
        }
    }
    return bytes.empty();
}

}  // namespace

bool plainText(std::string_view bytes)
{
    // UTF-16 (a PowerShell redirect) and UTF-32 begin with one of these
    // marks, and without one their first character, a code's letter or
    // digit, has a NUL beside it. Nothing further is looked at: a stray byte
    // later on is the user's, and stays in its row.
    const std::string_view start = bytes.substr(0, 2);
    if (start == "\xFF\xFE" || start == "\xFE\xFF")
        return false;
    return start.find('\0') == std::string_view::npos;
}

MapList parseTrainingMaps(std::string_view text)
{
    skipByteOrderMark(text);
    // Reserved for exactly the rows kept, counted first: that spares the
    // list's regrowth, which on a long file costs more than the count, and
    // unlike a count of lines a file of empty lines asks for nothing.
    MapList rows;
    rows.reserve(countRows(text));
    while (!text.empty()) {
        const std::string_view line = takeLine(text);

        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos)
            continue;  // covers the empty line too
        rows.push_back({std::string(line.substr(0, comma)), std::string(line.substr(comma + 1))});
    }
    return rows;
}

std::string formatTrainingMaps(const MapList& rows)
{
    std::size_t size = 0;
    for (const MapChoice& row : rows)
        size += row.loadArg.size() + row.label.size() + 2;
    std::string text;
    text.reserve(size);
    for (const MapChoice& row : rows) {
        text += row.loadArg;
        text += ',';
        text += row.label;
        text += '\n';
    }
    return text;
}

bool readTrainingFile(const std::filesystem::path& file, MapList& rows, bool* notPlainText, std::string* read)
{
    if (notPlainText)
        *notPlainText = false;
    // The caller goes on whatever happens here: out of memory, nothing is read.
    try {
        std::string text;
        if (!readFileBytes(file, text))
            return false;
        if (!plainText(text)) {
            if (notPlainText)
                *notPlainText = true;
            return false;
        }
        MapList parsed = parseTrainingMaps(text);
        if (read)
            read->swap(text);
        std::string().swap(text);
        rows = std::move(parsed);
        return true;
    } catch (...) {
        return false;
    }
}

bool rereadTrainingFile(const std::filesystem::path& file, const MapList& current, MapList& rows, bool& changed,
                        bool* notPlainText, const std::string* known)
{
    if (notPlainText)
        *notPlainText = false;
    // The file as last known, as it mostly is: compared as it is read,
    // without its copy in memory (55 MB for a list of millions).
    if (known && fileHoldsBytes(file, *known)) {
        changed = false;
        return true;
    }
    try {
        std::string bytes;
        if (!readFileBytes(file, bytes))
            return false;
        if (!plainText(bytes)) {
            if (notPlainText)
                *notPlainText = true;
            return false;
        }
        changed = !storedAs(bytes, current);
        if (!changed)
            return true;
        // Lines the reader skips, or other line ends, leave the rows the same.
        MapList read = parseTrainingMaps(bytes);
        changed = read != current;
        if (changed)
            rows = std::move(read);
        return true;
    } catch (...) {
        return false;  // out of memory: not read
    }
}

bool loadTrainingMaps(const std::filesystem::path& file, bool* notPlainText, std::string* read)
{
    // Emptied first, so that a list that cannot be read leaves nothing behind.
    replaceTrainingMaps({});
    MapList rows;
    if (!readTrainingFile(file, rows, notPlainText, read))
        return false;
    replaceTrainingMaps(std::move(rows));
    return true;
}

bool writeTrainingFile(const std::filesystem::path& file, const MapList& rows, std::string* why, std::string* written)
{
    std::string bytes;
    try {
        bytes = textModeBytes(formatTrainingMaps(rows));
    } catch (...) {
        // No memory for the text: the file stays as it was, and the reason
        // is the one the write gives for the same want.
        try {
            if (why)
                *why = std::strerror(ENOMEM);
        } catch (...) {
        }
        return false;
    }
    if (!replaceFileBytes(file, bytes, why))
        return false;
    if (written)
        written->swap(bytes);
    return true;
}

void saveTrainingMaps(const std::filesystem::path& file)
{
    writeTrainingFile(file, trainingMaps);
}
