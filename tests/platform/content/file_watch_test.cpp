// Polling files for edits: each kind of change told once, nothing before the interval has passed.

#include "platform/content/file_watch.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

using namespace phx;

namespace {

namespace fs = std::filesystem;

// Writes a file and moves its time a second on, as an editor's save a moment later would.
void Save(const std::string& file, const std::string& text) {
    // This must be read before the write, because afterwards the file exists either way. A file
    // that is new keeps the time the system gave it.
    const bool existed = fs::exists(file);
    const fs::file_time_type before = existed ? fs::last_write_time(file) : fs::file_time_type{};
    std::ofstream(file) << text;
    // The second is added to the old time, not to the clock, so two saves within one clock tick
    // still differ. The edit from "1" to "3" keeps the size and shows only through this time.
    if (existed) fs::last_write_time(file, before + std::chrono::seconds(1));
}

TEST(FileWatch, TellsEachEditRemovalAndCreationOnceAndNothingBeforeTheInterval) {
    test::TempDataDir dir;
    const std::string a = dir.File("a.json"), b = dir.File("b.json"), c = dir.File("c.json");
    Save(a, "1");
    Save(b, "2");
    FileWatch watch(0.5);
    // The third path does not exist yet. A missing file may be watched, and its creation later
    // counts as a change.
    watch.Watch({a, b, c}, 10.0);
    EXPECT_TRUE(watch.Poll(10.6).empty()) << "nothing changed";

    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> told;
    };
    // The append goes around Save, so its time is not pushed on; the size still goes from 1 byte
    // to 3.
    const std::vector<Case> cases = {
        {"an edit of the same size", [&] { Save(a, "3"); }, {a}},
        {"an edit that only grows the file", [&] { std::ofstream(b, std::ios::app) << "22"; }, {b}},
        {"a removal", [&] { fs::remove(a); }, {a}},
        {"a creation", [&] { Save(c, "new"); }, {c}},
        {"two files at once, in the order given", [&] { Save(b, "x"), Save(a, "back"); }, {a, b}},
    };
    double now = 20.0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_TRUE(watch.Poll(now).empty());  // the last look settles what came before
        k.change();
        // With now at 20.0, the look at 20.3 falls inside the 0.5 s interval, 20.6 lies past it,
        // and 21.2 is past the next one, so the last empty answer means nothing new.
        EXPECT_TRUE(watch.Poll(now + 0.3).empty()) << "looked before the interval passed";
        EXPECT_EQ(watch.Poll(now + 0.6), k.told);
        EXPECT_TRUE(watch.Poll(now + 1.2).empty()) << "told twice";
        now += 10.0;
    }
}

TEST(FileWatch, NewFilesAreTakenAsTheyAreNow) {
    test::TempDataDir dir;
    const std::string a = dir.File("a.json");
    FileWatch watch(0.5);
    watch.Watch({}, 0.0);
    Save(a, "1");
    // The second Watch takes the file's present state as its baseline, so the save before it is
    // not told.
    watch.Watch({a}, 1.0);
    EXPECT_TRUE(watch.Poll(2.0).empty());
    Save(a, "22");
    EXPECT_EQ(watch.Poll(3.0), std::vector<std::string>{a});
    EXPECT_EQ(watch.files(), std::vector<std::string>{a});
}

}  // namespace
