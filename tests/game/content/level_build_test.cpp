// The first level built in code.

#include "game/combat/Character.h"
#include "game/combat/CharactersContainer.h"
#include "game/content/BuiltinContent.h"
#include "game/crowd/CharactersSpawner.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/flow/LevelsLibrary.h"
#include "game/progress/UserPreferences.h"
#include "platform/level_path.h"
#include "platform/navigation.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

using namespace phx;

TEST(Level0, IsA120UnitTrackWithTheCrowdTheControllerTwoSquadsAnArcherAndTheCastle) {
    test::TempDataDir dir;
    BuiltinContent::Register();
    UserPreferences::ResetForNextEngine();
    {
        Engine e;
        e.LoadSceneNow(BuiltinContent::kFirstLevel);
        e.StepFrames(2);
        const LevelPath* path = e.FindFirst<LevelPath>();
        ASSERT_NE(path, nullptr);
        EXPECT_NEAR(path->path().length(), 120.0f, 2.0f);
        // A bend (x changes) and a ramp (y changes).
        float minX = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (float s = 0; s <= path->path().length(); s += 1.0f) {
            const Vec3 p = path->path().PointAtDistance(s);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        EXPECT_GT(maxX - minX, 4.0f);
        EXPECT_GT(maxY, 2.0f);
        const FollowerBehaviour* crowd = e.FindFirst<FollowerBehaviour>();
        ASSERT_NE(crowd, nullptr);
        EXPECT_EQ(crowd->WarriorsAmount(), 4);
        const CharactersContainer* registry = e.FindFirst<CharactersContainer>();
        ASSERT_NE(registry, nullptr);
        EXPECT_EQ(registry->TeamCharacterLeft(Team::Blue), 4);
        // Three soldiers past the bend, two guards and an archer before the castle.
        EXPECT_EQ(registry->TeamCharacterLeft(Team::Red), 6);
        int archers = 0;
        for (const auto& red : const_cast<CharactersContainer*>(registry)->GetCharacters(Team::Red))
            if (red->gameObject().name() == "Enemy Archer") ++archers;
        EXPECT_EQ(archers, 1);
        for (const char* name : {"Castle", "Castle Doors", "Finale Target Point", "Finale Camera", "Main Camera"})
            EXPECT_NE(e.FindObject(name), nullptr) << name;
        // The crowd's anchor carries the scanner that starts its fights.
        EXPECT_NE(e.FindObject("Threat Scanner"), nullptr);
        for (Character* c : e.FindAll<Character>()) EXPECT_TRUE(c->GetComponent<NavigationAgent>()->isOnNavMesh());
    }
    UserPreferences::ResetForNextEngine();
    EXPECT_EQ(BuiltinContent::Catalogue().GetLevel(0)->scene, BuiltinContent::kFirstLevel);
}
