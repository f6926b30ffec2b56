// Fuzzes the settings reader against a reference written from the token
// rules alone, as a byte-by-byte state machine, both on the text and through
// the whole load path from a real file (every other input reached through a
// symbolic link), and checks that whatever is read saves through that path
// and reads back unchanged. The seven values are the tokens' alone, whatever
// follows them (after a byte-order mark, skipped); the identity lines read
// from the same bytes must stand on their lines (no control byte, no longer
// than their kind allows) and read back the same once written.
#include "maps/settings_file.h"

#include "tests/fuzz/scratch_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// One reading position over the text; once stopped, it reads nothing more.
struct ReferenceReader {
    std::string_view text;
    std::size_t at = 0;
    bool stopped = false;

    static bool space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    void token(std::int32_t& target)
    {
        if (stopped)
            return;
        while (at < text.size() && space(text[at]))
            ++at;
        if (at == text.size()) {  // the end before the token: target kept
            stopped = true;
            return;
        }
        bool negative = false;
        if (text[at] == '+' || text[at] == '-')
            negative = text[at++] == '-';
        if (at == text.size() || !digit(text[at])) {  // no number: 0
            target = 0;
            stopped = true;
            return;
        }
        // The magnitude, held only up to just past what 32 bits can take.
        std::uint64_t magnitude = 0;
        for (; at < text.size() && digit(text[at]); ++at)
            if (magnitude <= 2147483648u)
                magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[at] - '0');
        const std::uint64_t largest = negative ? 2147483648u : 2147483647u;
        if (magnitude > largest) {  // out of range: clamped
            target = negative ? INT32_MIN : INT32_MAX;
            stopped = true;
            return;
        }
        target = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                                    : static_cast<std::int64_t>(magnitude));
    }
};

// The seven values of `read`, with the identity lines of `lines`: the
// reference reads only the tokens.
StoredSettings withLinesOf(StoredSettings read, const StoredSettings& lines)
{
    read.training = lines.training;
    read.workshop = lines.workshop;
    return read;
}

StoredSettings reference(std::string_view text, StoredSettings values)
{
    // Notepad's byte-order mark is skipped, once.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    ReferenceReader reader{text};
    std::int32_t flags[4] = {0, 0, 0, 0};
    for (std::int32_t& flag : flags)
        reader.token(flag);
    reader.token(values.freeplayIndex);
    reader.token(values.trainingIndex);
    reader.token(values.workshopIndex);
    values.requeue = flags[0] != 0;
    values.loadFreeplay = flags[1] != 0;
    values.loadTraining = flags[2] != 0;
    values.loadWorkshop = flags[3] != 0;
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Indexes that a short file leaves alone show as these.
    StoredSettings start;
    start.requeue = start.loadFreeplay = start.loadTraining = start.loadWorkshop = true;
    start.freeplayIndex = 111;
    start.trainingIndex = -222;
    start.workshopIndex = 333;

    StoredSettings read = start;
    parseSettings(text, read);
    if (!(read == withLinesOf(reference(text, start), read)))
        std::abort();
    for (const StoredChoice* choice : {&read.training, &read.workshop})
        if (choice->stored && !storableIdentity(choice->identity))
            std::abort();
    if (read.training.stored && read.training.identity.size() > kLongestTrainingCode)
        std::abort();
    if (!read.training.name.empty() && !storableIdentity(read.training.name, kLongestStoredName))
        std::abort();
    if (!read.workshop.name.empty())
        std::abort();

    StoredSettings again;
    parseSettings(formatSettings(read), again);
    if (!(again == read))
        std::abort();

    const bool throughLink = size % 2 == 1;
    const std::filesystem::path file = fuzz_support::realFile("kestrune_settings.cfg", text, throughLink);
    StoredSettings fromFile = start;
    if (!readSettingsFile(file, fromFile) || !(fromFile == read))
        std::abort();
    if (!writeSettingsFile(file, read) || !fuzz_support::onlyTheFile())
        std::abort();
    if (throughLink != std::filesystem::is_symlink(std::filesystem::symlink_status(file)))
        std::abort();
    StoredSettings reread;
    if (!readSettingsFile(file, reread) || !(reread == read))
        std::abort();
    return 0;
}
