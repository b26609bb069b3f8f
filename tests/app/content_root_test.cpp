// A designer's copy of the content folder, named with --content or PHALANX_CONTENT, or checked by its
// path: the built binary reads that copy's levels, templates and assets, not the source tree's.

#include "platform/content/content.h"
#include "platform/content/storage.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

Outcome Phalanx(const phx::test::TempDataDir& dir, const std::string& args, const std::string& env = "") {
    const std::string out = dir.File("out.txt"), err = dir.File("err.txt");
    const std::string command = "cd '" + dir.path() + "' && " + env + " '" + PHALANX_BINARY + "' " + args + " >'" +
        out + "' 2>'" + err + "' </dev/null";
    const int raw = std::system(command.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = phx::Storage::ReadFile(out);
    r.err = phx::Storage::ReadFile(err);
    return r;
}

void Replace(const std::string& file, const std::string& from, const std::string& to) {
    std::string text = phx::Storage::ReadFile(file);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << file;
    text.replace(at, from.size(), to);
    phx::Storage::WriteFileAtomic(file, text);
}

// A copy of content/ whose level 1 starts with ten times the soldiers and takes its first gate from
// a template only the copy has.
class ContentCopy : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(PHALANX_CONTENT_DIR, copy_, fs::copy_options::recursive);
        fs::copy_file(copy_ + "/templates/gate-double.json", copy_ + "/templates/gate-copied.json");
        level_ = copy_ + "/levels/level-01.json";
        Replace(level_, "\"StartingAmount\": 4,", "\"StartingAmount\": 40,");
        Replace(level_, "\"template\": \"templates/gate-double\"", "\"template\": \"templates/gate-copied\"");
        phx::Storage::WriteFileAtomic(input_, "0.5 stick -1 0\n");
    }
    std::string Play(const std::string& how) const {
        return "play --headless --level 1 --json --input '" + input_ + "' " + how;
    }

    phx::test::TempDataDir dir_;
    std::string copy_ = dir_.File("designer-content");
    std::string level_;
    std::string input_ = dir_.File("left.txt");
};

TEST_F(ContentCopy, CheckAndPlaySeeTheCopy) {
    const Outcome built = Phalanx(dir_, Play(""));
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_NE(built.out.find("\"outcome\": \"won\""), std::string::npos) << built.out;

    // Both ways of naming the copy play its level: more soldiers reach the castle.
    for (const auto& [how, env] : {std::pair<std::string, std::string>{"--content '" + copy_ + "'", ""},
                                   {"", "PHALANX_CONTENT='" + copy_ + "'"}}) {
        const Outcome copied = Phalanx(dir_, Play(how), env);
        ASSERT_EQ(copied.status, 0) << how << env << ": " << copied.err;
        EXPECT_NE(copied.out.find("\"outcome\": \"won\""), std::string::npos) << copied.out;
        EXPECT_NE(copied.out, built.out) << how << env;
    }

    // The copy checks clean by its folder or by one of its files: its own template is found.
    for (const std::string& path : {copy_, level_}) {
        const Outcome checked = Phalanx(dir_, "check '" + path + "'");
        EXPECT_EQ(checked.status, 0) << path << ": " << checked.out << checked.err;
        EXPECT_NE(checked.out.find(" checked, 0 faults"), std::string::npos) << checked.out;
    }
    // Against the source tree's folder, the copy's template is missing.
    const Outcome against = Phalanx(dir_, "check '" + level_ + "' --content '" + PHALANX_CONTENT_DIR + "'");
    EXPECT_EQ(against.status, 1) << against.out << against.err;
    EXPECT_NE(against.out.find("gate-copied"), std::string::npos) << against.out;
}

TEST_F(ContentCopy, AFolderWithoutTheStartUpSceneIsNamedAndRefused) {
    fs::remove(copy_ + "/start.json");
    const Outcome r = Phalanx(dir_, Play("--content '" + copy_ + "'"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("start.json' is missing"), std::string::npos) << r.err;
    const Outcome none = Phalanx(dir_, Play("--content '" + dir_.File("nowhere") + "'"));
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("--content"), std::string::npos) << none.err;
}

TEST(ContentPaths, EveryFileGoesThroughTheRootAndStaysInside) {
    const std::string root = phx::Content::Root();
    EXPECT_EQ(phx::Content::PathOf("fonts/DejaVuSans-Bold.ttf"), root + "/fonts/DejaVuSans-Bold.ttf");
    EXPECT_EQ(phx::Content::PathOf("/audio/coin.wav"), root + "/audio/coin.wav");
    for (const char* outside : {"../secret", "audio/../../x.wav", ".."})
        EXPECT_THROW(phx::Content::PathOf(outside), phx::ContentError) << outside;
    EXPECT_EQ(phx::Content::RootOf(std::string(PHALANX_CONTENT_DIR) + "/levels/level-01.json"), PHALANX_CONTENT_DIR);
    EXPECT_EQ(phx::Content::RootOf("/"), "");
}

}  // namespace
