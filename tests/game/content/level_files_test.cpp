// The content folder as the game ships it: every file checks clean, the catalogue lists the level
// files in order with the last two repeating, and the level written in content/FORMAT.md (kept here as
// a fixture, and kept equal to the text of FORMAT.md) loads and plays to a win.

#include "app/HeadlessRun.h"
#include "game/content/GameContent.h"
#include "game/flow/LevelsLibrary.h"
#include "game/progress/UserPreferences.h"
#include "platform/content/content.h"
#include "platform/content/json.h"
#include "platform/content/storage.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace phx;

namespace {

// An absolute path from the source tree, because the fixture lies outside the content root and
// cannot be named by a content path.
const std::string kFixture = std::string(PHALANX_SOURCE_DIR) + "/tests/game/content/fixtures/format-example.json";

TEST(LevelFiles, EveryContentFileChecksClean) {
    GameContent::Install();
    Engine engine;
    const std::vector<std::string> files = Content::FilesUnder(Content::Root());
    // A wrong or empty root would give no files and let the loop pass without checking anything.
    EXPECT_GE(files.size(), 30u);
    for (const std::string& f : files) {
        const std::vector<ContentIssue> issues = Content::Check(f);
        EXPECT_TRUE(issues.empty()) << ContentError(issues).what();
    }
}

TEST(LevelFiles, TheCatalogueListsThirtyLevelFilesAndCyclesThroughTheLastTen) {
    GameContent::Install();
    Engine engine;
    LevelsLibrary& catalogue = Content::LoadAsset<LevelsLibrary>("assets/catalogue");
    // Fatal on purpose: n is unsigned, and n - 10 below would wrap round for a shorter list.
    ASSERT_EQ(catalogue.levels.size(), 30u);
    const std::size_t n = catalogue.levels.size();
    for (std::size_t i = 0; i < n; ++i) {
        char name[48];
        // File names count from 01 while the list counts from 0, so levels[0] must be
        // levels/level-01.
        std::snprintf(name, sizeof name, "levels/level-%02zu", i + 1);
        EXPECT_EQ(catalogue.levels[i].scene, name);
        EXPECT_TRUE(Content::HasScene(catalogue.levels[i].scene)) << catalogue.levels[i].scene;
        EXPECT_EQ(catalogue.levels[i].IsRepeatable, i >= n - 10) << catalogue.levels[i].scene;
    }
    const int size = static_cast<int>(n);
    // Indices past the end go round the last ten: 30 gives level-21, 39 gives level-30, and 40 is
    // back at level-21.
    EXPECT_EQ(catalogue.GetLevel(size)->scene, catalogue.levels[n - 10].scene);
    EXPECT_EQ(catalogue.GetLevel(size + 9)->scene, catalogue.levels[n - 1].scene);
    EXPECT_EQ(catalogue.GetLevel(size + 10)->scene, catalogue.levels[n - 10].scene);
}

TEST(LevelFiles, TheFormatDocumentsExampleIsTheFixture) {
    const std::string doc = Storage::ReadFile(Content::Root() + "/FORMAT.md");
    const auto start = doc.find("```json\n");
    ASSERT_NE(start, std::string::npos);
    // The opening fence with its line break is 8 characters long; searching from past it finds the
    // closing fence instead of the opening one again.
    const auto end = doc.find("```", start + 8);
    // Both texts are parsed before they are compared, so differences in spacing or line breaks do
    // not matter.
    EXPECT_EQ(JsonValue::Parse(doc.substr(start + 8, end - start - 8)), JsonValue::Parse(Storage::ReadFile(kFixture)));
}

TEST(LevelFiles, TheLevelWrittenFromTheFormatPlaysToAWin) {
    GameContent::Install();
    // Gives the fixture a scene name, which LoadSceneNow below then uses like that of any other
    // scene.
    RegisterSceneBuilder("format example", Content::PrepareSceneFile(kFixture));
    test::TempDataDir dir;
    UserPreferences::ResetForNextEngine();
    {
        Engine engine;
        engine.LoadSceneNow("format example");
        engine.StepFrames(1);
        HeadlessRunOptions options;
        // Bounds the run, so that a level that never ends fails the test instead of hanging it.
        options.maxSeconds = 120.0;
        const HeadlessRunResult r = PlayLoadedLevel(engine, options);
        EXPECT_EQ(r.outcome, "won") << r.ToSentence();
        EXPECT_GT(r.soldiers, 0);
        EXPECT_EQ(r.enemiesLeft, 0);
    }
    UserPreferences::ResetForNextEngine();
}

}  // namespace
