// The save that skips bytes already on disk: when a save looks at the file,
// the decision from one stat, and how long a time stamp can still hide an edit.
#include "fixture.h"

#include "maps/settings_save_check.h"
#include "maps/settings_save_check_internal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

TEST(SettingsSaveCheck, WritesUnlessTheFileIsTheOneWrittenWithTheseValues)
{
    const StoredSettings values{true, false, true, false, 5, 2, 0};
    FileStamp ours;
    ours.exists = true;
    ours.regular = true;
    ours.device = 3;
    ours.inode = 77;
    ours.size = 14;
    ours.modified = 1700000000123456789;
    ours.changed = 1700000000123456789;
    WrittenSettings verified{true, values, ours, true};

    struct Row {
        const char* what;
        std::function<void(WrittenSettings&, StoredSettings&, FileStamp&)> change;
        SaveAction want;
    };
    const Row rows[] = {
        {"untouched since a verified write", [](auto&, auto&, auto&) {}, SaveAction::Skip},
        // the stamp may still hide an edit made in the same clock tick
        {"untouched, not yet read back", [](auto& last, auto&, auto&) { last.verified = false; },
         SaveAction::Verify},
        {"nothing written yet", [](auto& last, auto&, auto&) { last.known = false; }, SaveAction::Write},
        {"another index to save", [](auto&, auto& v, auto&) { v.trainingIndex = 3; }, SaveAction::Write},
        {"requeue changed alone", [](auto&, auto& v, auto&) { v.requeue = false; }, SaveAction::Write},
        {"removed", [](auto&, auto&, auto& now) { now = FileStamp{}; }, SaveAction::Write},
        // same size and times: only the identity tells
        {"replaced by another file", [](auto&, auto&, auto& now) { now.inode = 78; }, SaveAction::Write},
        {"moved to another volume", [](auto&, auto&, auto& now) { now.device = 4; }, SaveAction::Write},
        {"edited to another size", [](auto&, auto&, auto& now) { now.size = 15; }, SaveAction::Write},
        {"edited, same size", [](auto&, auto&, auto& now) { now.modified += 1; }, SaveAction::Write},
        // an edit that put the modification time back still moves the change time
        {"edited, time put back", [](auto&, auto&, auto& now) { now.changed += 1; }, SaveAction::Write},
        {"now a folder", [](auto&, auto&, auto& now) { now.regular = false; }, SaveAction::Write},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WrittenSettings last = verified;
        StoredSettings now = values;
        FileStamp current = ours;
        row.change(last, now, current);
        EXPECT_EQ(decideSave(last, now, current), row.want);
    }
}

TEST(SettingsSaveCheck, APacedSaveOfUnchangedValuesLooksFourTimesASecond)
{
    using namespace std::chrono_literals;
    const StoredSettings values{true, false, true, false, 5, 2, 0};
    const std::chrono::steady_clock::time_point looked{10h};
    WrittenSettings last;
    last.known = true;
    last.values = values;
    last.looked = true;
    last.lookedAt = looked;

    struct Row {
        const char* what;
        std::function<void(WrittenSettings&, StoredSettings&)> change;
        LookAtFile look;
        std::chrono::nanoseconds since;  // from the last look
        bool due;
    };
    const Row rows[] = {
        {"same frame", [](auto&, auto&) {}, LookAtFile::Paced, 0ns, false},
        {"just short of a quarter second", [](auto&, auto&) {}, LookAtFile::Paced, 250ms - 1ns, false},
        {"a quarter second on", [](auto&, auto&) {}, LookAtFile::Paced, 250ms, true},
        // a change of the values is written in its own frame
        {"values changed", [](auto&, auto& v) { v.freeplayIndex = 6; }, LookAtFile::Paced, 0ns, true},
        {"never looked", [](auto& l, auto&) { l.looked = false; }, LookAtFile::Paced, 0ns, true},
        // a write that failed is tried again at the pace of the looks, not every frame
        {"last write failed", [](auto& l, auto&) { l.known = false; }, LookAtFile::Paced, 0ns, false},
        {"last write failed, a quarter second on", [](auto& l, auto&) { l.known = false; }, LookAtFile::Paced,
         250ms, true},
        // not the clock that took the last look
        {"clock behind the last look", [](auto&, auto&) {}, LookAtFile::Paced, -1ns, true},
        // a save the user asked for always looks
        {"not paced", [](auto&, auto&) {}, LookAtFile::Always, 0ns, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WrittenSettings l = last;
        StoredSettings v = values;
        row.change(l, v);
        EXPECT_EQ(lookDue(l, v, row.look, looked + row.since), row.due);
    }
}

TEST(SettingsSaveCheck, AStampSettlesOnceTheClockHasPassedItsGrain)
{
    constexpr std::int64_t ms = 1000000;
    struct Row {
        const char* what;
        std::int64_t modified, now;
        bool settled;
    };
    const Row rows[] = {
        {"fine stamp, just written", 1700000000123456789, 1700000000123456789 + 5 * ms, false},
        {"fine stamp, a tenth of a second on", 1700000000123456789, 1700000000123456789 + 100 * ms, true},
        // whole seconds (FAT keeps two): wait for two
        {"whole-second stamp, one second on", 1700000000000000000, 1700000001000000000, false},
        {"whole-second stamp, two seconds on", 1700000000000000000, 1700000002000000000, true},
        {"clock behind the stamp", 1700000000123456789, 1699999999000000000, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FileStamp stamp;
        stamp.modified = row.modified;
        EXPECT_EQ(stampSettled(stamp, row.now), row.settled);
    }
}

// The wall clock the save reads, held where a test puts it.
struct HeldClock {
    static inline std::int64_t now = 0;
    static std::int64_t read() { return now; }
};

// A read back made before the clock has passed the stamp's grain proves the
// bytes for that moment only: an edit in the same tick would leave the stamp
// as it was. So the next save reads back again, and only one made once the
// stamp has settled lets the saves after it trust a stat alone.
TEST(SettingsSaveCheck, AReadBackTrustsTheStampOnlyOnceItHasSettled)
{
    testing_support::ScratchDir dir;
    const StoredSettings values{true, false, true, false, 5, 2, 0};
    SettingsOnDisk disk;
    ASSERT_TRUE(saveSettingsIfChanged(disk, kSettingsFileName, values));
    const std::int64_t modified = disk.written.stamp.modified;
    HeldClock::now = modified;  // the tick of the write
    saveCheckClock = &HeldClock::read;
    // The file-system calls of one more save of the same values.
    const auto callsOfASave = [&disk, &values] {
        const std::uint64_t before = disk.fileSystemCalls;
        EXPECT_TRUE(saveSettingsIfChanged(disk, kSettingsFileName, values));
        return disk.fileSystemCalls - before;
    };
    EXPECT_EQ(callsOfASave(), 2u) << "a stat and a read back";
    EXPECT_EQ(callsOfASave(), 2u) << "still within the grain: read back again";
    HeldClock::now = modified + stampGrain(modified);
    EXPECT_EQ(callsOfASave(), 2u) << "settled: read back once more";
    EXPECT_EQ(callsOfASave(), 1u) << "then a stat alone";
    saveCheckClock = &clockNow;
}

}  // namespace
