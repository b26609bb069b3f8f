// The save survives what can happen to a process and its disk while it writes: a kill at any
// moment, a full disk, a file-size limit, a read-only folder. After each, the save file loads and
// holds a record that was written whole.
#include "platform/content/storage.h"
#include "support/save_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

namespace {

using phx::test::SaveFixture;
using Clock = std::chrono::steady_clock;

// Every field depends on `i`, and the text's length varies with it, so two records never look alike
// and a file that mixed two would not pass for either.
PlayerData Record(std::int64_t i) {
    PlayerData d;
    d.Coins = static_cast<std::int32_t>(i * 3 + 1);
    d.levelId = static_cast<std::int32_t>(i);
    d.gameRuns = static_cast<std::int32_t>(i * 7);
    d.music = i % 2 == 0;
    d.renderSettings = static_cast<QualitySettingsType>(i % 3);
    for (std::int64_t k = 0; k < i % 13; ++k)
        d.skinsManager.Unlock("skin-" + std::to_string(i) + "-" + std::to_string(k));
    for (std::int64_t k = 0; k < i % 5; ++k)
        d.upgradable.SetLevel("upgrade-" + std::to_string(k), static_cast<std::int32_t>(i + k));
    return d;
}

// What the saving child shares with the test: how far it got, in its own saves.
struct Progress {
    std::atomic<std::int64_t> started{-1};  // index of the record being saved
    std::atomic<std::int64_t> finished{-1};  // index of the last record whose save returned
    std::atomic<int> phase{0};  // 0 between saves, 1 writing the temporary file, 2 renaming
};

[[noreturn]] void SaveForever(UserPreferences& prefs, Progress& progress, std::int64_t first) {
    phx::Storage::SetBeforeRenameHookForTests([&progress](const std::string&) { progress.phase = 2; });
    for (std::int64_t i = first;; ++i) {
        prefs.playerData = Record(i);
        progress.started = i;
        progress.phase = 1;
        try {
            prefs.Save();
        } catch (...) {
            _exit(3);
        }
        progress.phase = 0;
        progress.finished = i;
    }
}

using SaveSurvival = SaveFixture;

TEST_F(SaveSurvival, AKilledWriterLeavesOneWholeRecord) {
    const std::string path = prefs().SavePath();
    prefs().playerData = Record(0);
    prefs().Save();

    // How long one save takes here, so that the kills spread over whole saves.
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < 10; ++i) prefs().Save();
    const auto oneSave = (Clock::now() - t0) / 10;

    void* shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    Progress* progress = new (shared) Progress;

    std::mt19937 rng(20261224);
    const int kKills = 200;
    std::int64_t last = 0;  // the record the file held after the previous kill
    int insideWrite = 0, renaming = 0, loadedWhole = 0, newRecord = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const std::int64_t first = last + 1;
        progress->started = first - 1;
        progress->finished = first - 1;
        progress->phase = 0;
        const pid_t child = fork();
        ASSERT_GE(child, 0) << std::strerror(errno);
        if (child == 0) SaveForever(prefs(), *progress, first);

        // Let the child finish 0 or 1 saves, then kill it somewhere within the next one and a half.
        const std::int64_t until = first - 1 + static_cast<std::int64_t>(rng() % 2);
        const auto delay = oneSave * std::uniform_real_distribution<double>(0.0, 1.5)(rng);
        const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(10);
        while (progress->finished < until && Clock::now() < giveUp) sched_yield();
        const Clock::time_point at = Clock::now() + std::chrono::duration_cast<Clock::duration>(delay);
        while (Clock::now() < at) {}
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself with status " << status;

        const std::int64_t started = progress->started, finished = progress->finished;
        if (progress->phase != 0) ++insideWrite;
        if (progress->phase == 2) ++renaming;
        PlayerData loaded;
        try {
            loaded = UserPreferences::ReadSaveFile(path);
        } catch (const std::exception& e) {
            FAIL() << "after kill " << kill << " the save does not load: " << e.what();
        }
        const std::string text = loaded.ToJsonText();
        // The last save that returned, or the one under way when the kill came.
        if (text == Record(started).ToJsonText()) {
            last = started;
        } else {
            ASSERT_EQ(text, Record(finished).ToJsonText())
                << "after kill " << kill << " the save holds neither " << finished << " nor " << started;
            last = finished;
        }
        ++loadedWhole;
        if (last >= first) ++newRecord;
    }
    munmap(shared, sizeof(Progress));
    RecordProperty("kills", kKills);
    RecordProperty("inside_write", insideWrite);
    RecordProperty("loaded_whole", loadedWhole);
    std::printf(
        "kills %d, inside a write %d (%d between the finished temporary file and its rename), "
        "loaded whole %d, holding a record of the killed writer %d\n",
        kKills, insideWrite, renaming, loadedWhole, newRecord);
    EXPECT_EQ(loadedWhole, kKills);
    // The kills must really land inside writes, or this test proves nothing.
    EXPECT_GT(insideWrite, kKills / 4);
}

// Mounts need root in a mount namespace of this process's own, which also takes them away if the
// test dies. Empty when that works; otherwise the reason.
std::string PrivateMounts() {
    static const std::string reason = [] {
        if (unshare(CLONE_NEWNS) != 0) return std::string("cannot make a mount namespace: ") + std::strerror(errno);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("cannot make mounts private: ") + std::strerror(errno);
        return std::string();
    }();
    return reason;
}

// Makes the writes into `folder` fail; returns what stopped it from doing so, or an empty text.
using Breaker = std::function<std::string(const std::string& folder)>;

// A tmpfs over the folder, filled up to the last byte.
std::string FillTheDisk(const std::string& folder) {
    if (std::string why = PrivateMounts(); !why.empty()) return why;
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0)
        return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    return {};
}

std::string MakeReadOnly(const std::string& folder) {
    if (std::string why = PrivateMounts(); !why.empty()) return why;
    if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return std::string("cannot bind the folder read-only: ") + std::strerror(errno);
    return {};
}

struct FailedWriteCase {
    const char* name;
    bool previousOnTheMount;  // the previous save is written after mounting (the tmpfs hides what was there)
    Breaker breakWrites;
    Breaker afterPrevious;  // run once the previous save is there
    const char* fault;  // the system's words for it, which the error must carry
};

void PrintTo(const FailedWriteCase& c, std::ostream* os) { *os << c.name; }

class SaveSurvivalFailedWrite : public SaveSurvival, public testing::WithParamInterface<FailedWriteCase> {};

TEST_P(SaveSurvivalFailedWrite, KeepsThePreviousFileAndNamesTheFile) {
    const FailedWriteCase& c = GetParam();
    const std::string folder = dir.File("mounted");
    std::filesystem::create_directories(folder);
    phx::Storage::SetDataDir(folder);
    const std::string path = prefs().SavePath();

    std::string why;
    if (c.previousOnTheMount) why = c.breakWrites(folder);
    if (!why.empty()) GTEST_SKIP() << c.name << " cannot be set up here (" << why << ")";
    prefs().playerData = Record(4);
    prefs().Save();
    why = c.previousOnTheMount ? c.afterPrevious(folder) : c.breakWrites(folder);
    if (!why.empty()) {
        umount2(folder.c_str(), MNT_DETACH);
        GTEST_SKIP() << c.name << " cannot be set up here (" << why << ")";
    }

    prefs().playerData = Record(12);  // longer than the previous record
    try {
        prefs().Save();
        ADD_FAILURE() << "the save did not fail";
    } catch (const phx::StorageError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with(path + ": ")) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
    EXPECT_EQ(UserPreferences::ReadSaveFile(path).ToJsonText(), Record(4).ToJsonText());
    EXPECT_EQ(prefs().playerData.ToJsonText(), Record(12).ToJsonText()) << "the record in memory changed";
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename() != "userPreferences.dat" && e.path().filename() != "filler")
            left.push_back(e.path().filename());
    EXPECT_TRUE(left.empty()) << "the failed save left " << left.front();

    rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &unlimited);
    signal(SIGXFSZ, SIG_DFL);
    umount2(folder.c_str(), MNT_DETACH);
}

std::string FillUp(const std::string& folder) {
    const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return std::string("cannot make the filler: ") + std::strerror(errno);
    const std::string block(512, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {}
    while (::write(fd, block.data(), 1) > 0) {}
    ::close(fd);
    return {};
}

std::string LimitFileSize(const std::string&) {
    // The limit stops the write with EFBIG once SIGXFSZ, which would end the process, is ignored.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{256, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("cannot limit file sizes: ") + std::strerror(errno);
    return {};
}

std::string Nothing(const std::string&) { return {}; }

INSTANTIATE_TEST_SUITE_P(
    Ways, SaveSurvivalFailedWrite,
    testing::Values(FailedWriteCase{"a full disk", true, FillTheDisk, FillUp, "No space left on device"},
                    FailedWriteCase{"a file-size limit", false, LimitFileSize, Nothing, "File too large"},
                    FailedWriteCase{"a read-only folder", false, MakeReadOnly, Nothing, "Read-only file system"}),
    [](const testing::TestParamInfo<FailedWriteCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

}  // namespace
