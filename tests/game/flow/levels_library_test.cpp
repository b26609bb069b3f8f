// The level catalogue: listed levels once, then the repeatable ones cycling; odd indices.

#include "game/flow/LevelsLibrary.h"
#include "platform/core/log.h"

#include <gtest/gtest.h>

using phx::log::Level;
using phx::log::LogCapture;

namespace {

// Builds small level catalogues in memory and checks which scene each index yields. Catalogue
// fills a library, SceneAt looks an index up, and the tests compare scene names and logged
// warnings. The library keeps a lazily built list of repeatable levels, so the tests also follow
// when that list appears, is dropped and is built again.
LevelsLibrary Catalogue(std::initializer_list<std::pair<const char*, bool>> entries) {
    LevelsLibrary lib;
    for (const auto& [scene, repeatable] : entries) lib.levels.push_back(LevelData{scene, repeatable});
    return lib;
}

// Takes the library by mutable reference, because a lookup may build its repeatable list, and
// turns a null level into a name that can be compared.
std::string SceneAt(LevelsLibrary& lib, int index) {
    const LevelData* level = lib.GetLevel(index);
    return level ? level->scene : "(none)";
}

}  // namespace

TEST(LevelsLibrary, ListedLevelsOnceThenRepeatableOnesInOrder) {
    LevelsLibrary lib = Catalogue({{"A", true}, {"B", false}, {"C", true}, {"D", true}});
    // Index 4 is the first past the four listed levels: (4 - 4) % 3 = 0 gives A again, and B never
    // returns.
    const char* expected[] = {"A", "B", "C", "D", "A", "C", "D", "A", "C", "D", "A"};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(SceneAt(lib, i), expected[i]) << i;
    EXPECT_EQ(SceneAt(lib, 2147483647), "A");  // (2147483647 - 4) is a multiple of 3: no overflow at the top
}

TEST(LevelsLibrary, AllRepeatableStartsAgainAtTheFirst) {
    LevelsLibrary lib = Catalogue({{"A", true}, {"B", true}});
    EXPECT_FALSE(lib.repeatableLevels.has_value());  // absent until first needed
    EXPECT_EQ(SceneAt(lib, 1), "B");
    EXPECT_FALSE(lib.repeatableLevels.has_value());  // inside the list: not built
    EXPECT_EQ(SceneAt(lib, 2), "A");
    EXPECT_EQ(SceneAt(lib, 3), "B");
}

TEST(LevelsLibrary, DroppedRepeatableListIsRebuiltOnTheNextLookup) {
    LevelsLibrary lib = Catalogue({{"A", false}, {"B", true}});
    lib.OnEnable();
    ASSERT_TRUE(lib.repeatableLevels.has_value());
    EXPECT_EQ(lib.repeatableLevels->size(), 1u);
    lib.OnDisable();
    EXPECT_FALSE(lib.repeatableLevels.has_value());
    lib.levels.push_back(LevelData{"C", true});  // content changed while unloaded
    // With three levels and the repeatable list B, C, (4 - 3) % 2 = 1 picks C; a stale list
    // holding just B would give B.
    EXPECT_EQ(SceneAt(lib, 4), "C");
    EXPECT_EQ(lib.repeatableLevels->size(), 2u);
}

TEST(LevelsLibrary, IndicesItCannotServeWarnAndFallBack) {
    struct Case {
        LevelsLibrary lib;
        int index;
        const char* scene;
        const char* warning;
    };
    Case cases[] = {
        {Catalogue({{"A", true}, {"B", true}}), -1, "A", "is negative"},
        {Catalogue({{"A", false}, {"B", false}}), 2, "B", "no level is repeatable"},
        {Catalogue({{"A", false}, {"B", false}}), 9, "B", "no level is repeatable"},
        {Catalogue({}), 0, "(none)", "catalogue is empty"},
        {Catalogue({}), -5, "(none)", "catalogue is empty"},
    };
    for (Case& c : cases) {
        // A fresh capture for each case, so that an earlier case's warning cannot satisfy this
        // one.
        LogCapture log;
        EXPECT_EQ(SceneAt(c.lib, c.index), c.scene) << c.index;
        EXPECT_TRUE(log.Contains(Level::Warning, c.warning)) << c.index;
    }
    LogCapture quiet;
    LevelsLibrary lib = Catalogue({{"A", false}});
    EXPECT_EQ(SceneAt(lib, 0), "A");
    EXPECT_EQ(quiet.Count(Level::Warning), 0);
}
