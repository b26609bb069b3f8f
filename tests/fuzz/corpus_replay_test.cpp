// Every fuzz target's corpus, fed through the same entry function that libFuzzer runs, so that an
// input once found to break a loader stays fixed. A target aborts on a broken promise, which fails
// the test process.
#include "fuzz/fuzz_target.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The path is fixed at build time. Below it lies one folder per target, named exactly like the
// target; both tests join or compare these names directly.
const fs::path kCorpus = PHALANX_FUZZ_CORPUS_DIR;

std::vector<std::string> TargetNames() {
    std::vector<std::string> names;
    for (const phx::fuzz::Target& t : phx::fuzz::Targets()) names.emplace_back(t.name);
    return names;
}

// Binary mode keeps line endings and control bytes as stored, so the target sees the exact input.
// An empty file gives an empty string and is still replayed, with size 0.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzCorpus : public testing::TestWithParam<std::string> {};

TEST_P(FuzzCorpus, EveryInputIsHandledAsPromised) {
    const phx::fuzz::Target* target = nullptr;
    // The address of an element is kept past the loop, so Targets() must hand out storage that
    // outlives it.
    for (const phx::fuzz::Target& t : phx::fuzz::Targets())
        if (t.name == GetParam()) target = &t;
    ASSERT_NE(target, nullptr);
    const fs::path folder = kCorpus / GetParam();
    // Fatal, because iterating a missing folder would throw instead of naming it.
    ASSERT_TRUE(fs::is_directory(folder)) << "no seed corpus at " << folder;
    int replayed = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        const std::string bytes = ReadBytes(e.path());
        // Adds the file's path to a failure reported while this input runs.
        SCOPED_TRACE(e.path().string());
        EXPECT_EQ(target->entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
        ++replayed;
    }
    // Without this, an empty folder would pass with nothing replayed.
    EXPECT_GT(replayed, 0) << folder << " holds no inputs";
}

// The target's name becomes the test's suffix, so it must be unique and hold nothing but letters,
// digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, testing::ValuesIn(TargetNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// The opposite direction: inputs left under a renamed or removed target would otherwise never be
// replayed, and no other test would notice.
TEST(FuzzCorpus, EveryCorpusFolderHasItsTarget) {
    const std::vector<std::string> names = TargetNames();
    const std::set<std::string> targets(names.begin(), names.end());
    for (const fs::directory_entry& e : fs::directory_iterator(kCorpus))
        EXPECT_TRUE(targets.count(e.path().filename().string())) << e.path() << " has no fuzz target of its name";
}

}  // namespace
