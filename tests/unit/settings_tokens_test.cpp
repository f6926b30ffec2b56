// The settings file's seven numbers are read as `istream >> int` reads them
// in the classic locale, the rule the file has always been read by. The
// reader parses them itself (std::from_chars); here the standard library's
// own stream reads the same texts, and the two must agree on every field.
#include "maps/settings_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <locale>
#include <random>
#include <sstream>
#include <string>

namespace {

// The seven fields as a stream reads them onto `before`: a flag is the
// number read (0 when none is), an index is kept when reading stops first.
StoredSettings readByStream(const std::string& text, const StoredSettings& before)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::int32_t requeue = 0, freeplay = 0, training = 0, workshop = 0;
    StoredSettings after = before;
    in >> requeue >> freeplay >> training >> workshop >> after.freeplayIndex >> after.trainingIndex >>
        after.workshopIndex;
    after.requeue = requeue != 0;
    after.loadFreeplay = freeplay != 0;
    after.loadTraining = training != 0;
    after.loadWorkshop = workshop != 0;
    return after;
}

}  // namespace

TEST(SettingsTokens, ReadAsTheStreamReadsThem)
{
#if defined(_MSC_VER)
    // Under Wine, msvcp140.dll's operator>>(int&) keeps the old value where
    // C++ stores 0 or the limit: the stream is no measure there.
    GTEST_SKIP() << "Microsoft's runtime here is Wine's, whose stream reads numbers otherwise";
#endif
    // Texts of numbers, signs, spaces of every kind and a few other bytes,
    // numbers long enough to leave 32 bits: 20,000 of them, the same each run.
    const std::string pieces[] = {"0",  "1",  "7",   "-",  "+",  " ",  "\t", "\n", "\r\n", "\v", "\f",
                                  "x",  ".",  "00",  "-0", "+5", "2147483647", "2147483648",
                                  "-2147483648", "-2147483649", "99999999999999999999", "9"};
    std::mt19937 random(20270102);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 16);
    StoredSettings before;
    before.requeue = before.loadFreeplay = before.loadTraining = before.loadWorkshop = true;
    before.freeplayIndex = 11;
    before.trainingIndex = 22;
    before.workshopIndex = 33;
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        for (int i = length(random); i > 0; --i)
            text += pieces[pick(random)];
        StoredSettings read = before;
        parseSettings(text, read);
        const StoredSettings want = readByStream(text, before);
        ASSERT_EQ(read.requeue, want.requeue) << "text: \"" << text << "\"";
        ASSERT_EQ(read.loadFreeplay, want.loadFreeplay) << "text: \"" << text << "\"";
        ASSERT_EQ(read.loadTraining, want.loadTraining) << "text: \"" << text << "\"";
        ASSERT_EQ(read.loadWorkshop, want.loadWorkshop) << "text: \"" << text << "\"";
        ASSERT_EQ(read.freeplayIndex, want.freeplayIndex) << "text: \"" << text << "\"";
        ASSERT_EQ(read.trainingIndex, want.trainingIndex) << "text: \"" << text << "\"";
        ASSERT_EQ(read.workshopIndex, want.workshopIndex) << "text: \"" << text << "\"";
    }
}
