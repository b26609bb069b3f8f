// The content files' soldier, archer, crowd and castle templates carry what a fight needs, and a
// crowd made from them fights a squad made from them to the end.

#include "game/combat/BowDamageSource.h"
#include "game/combat/Character.h"
#include "game/combat/CharactersGroup.h"
#include "game/combat/SwitchableDamageSource.h"
#include "game/combat/TargetFinder.h"
#include "game/combat/ThreatScanner.h"
#include "game/combat/WarriorBehaviour.h"
#include "game/content/GameContent.h"
#include "game/flow/GameLayers.h"
#include "game/flow/CastleDoors.h"
#include "game/flow/LevelCompletedListener.h"
#include "platform/content/content.h"
#include "game/combat/CharactersContainer.h"
#include "game/crowd/EnemiesSpawner.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/progress/UserPreferences.h"
#include "platform/core/random.h"
#include "platform/navigation/level_path.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "support/level_fixture.h"
#include "support/temp_data_dir.h"

#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

using namespace phx;
using phx::test::LevelFixture;
using phx::test::LevelOptions;

namespace {

// Installs the game content before each test body, so that the tests can load templates by path.
// Copy places one template in the fixture's engine. The first test reads the copies' fields, and
// the second puts the soldier templates through a real fight.
class FightTemplatesTest : public LevelFixture {
protected:
    void SetUp() override { GameContent::Install(); }

    // The copy is made inside engine.Build and handed out through the captured pointer, so Build
    // has to have run the lambda by the time the pointer is dereferenced. A path that does not
    // load a template gives no usable reference.
    GameObject& Copy(const char* path, Vec3 at = Vec3(0.0f)) {
        GameObject* o = nullptr;
        engine.Build([&] { o = &engine.Instantiate(Content::LoadTemplate(path), at, IdentityRotation()); });
        return *o;
    }
};

}  // namespace

TEST_F(FightTemplatesTest, SoldiersAndTheArcherCarryTheirRackTheirFinderAndTheirWiring) {
    BuildLevel(LevelOptions{.crowd = false});
    struct Case {
        const char* path;
        int weapon;
        float range;
        LayerMask foes;
    };
    for (const Case& c : {Case{"templates/soldier-blue", 4, 3.0f, GameLayers::Mask(GameLayers::Enemy)},
                          Case{"templates/soldier-red", 4, 3.0f, GameLayers::Mask(GameLayers::Character)},
                          Case{"templates/soldier-archer", 1, 20.0f, GameLayers::Mask(GameLayers::Character)}}) {
        GameObject& o = Copy(c.path);
        engine.StepFrames(1);
        Character& ch = *o.GetComponent<Character>();
        SwitchableDamageSource* rack = ch._damageSourceController.get();
        ASSERT_NE(rack, nullptr) << c.path;
        EXPECT_EQ(ch.DamageSource(), rack) << c.path;
        EXPECT_EQ(rack->WeaponIndex(), c.weapon) << c.path;
        EXPECT_FLOAT_EQ(o.GetComponent<WarriorBehaviour>()->attackRange, c.range) << c.path;
        EXPECT_EQ(o.GetComponent<WarriorBehaviour>()->OnTargetFound.callCount(), 1u) << c.path;
        EXPECT_EQ(o.GetComponent<TargetFinder>()->enemiesLayer, c.foes) << c.path;
        EXPECT_NE(rack->fistDamageSource.get(), nullptr) << c.path;
        if (c.weapon == 1) {
            auto* bow = dynamic_cast<BowDamageSource*>(rack->bowDamageSource.get());
            ASSERT_NE(bow, nullptr);
            EXPECT_NE(bow->Projectile(), nullptr);
        } else {
            EXPECT_NE(rack->hammerDamageSource.get(), rack->spearDamageSource.get()) << c.path;
            rack->SwitchOnHammers();
            EXPECT_TRUE(rack->hammer->activeSelf()) << c.path;
            EXPECT_TRUE(rack->hammerDamageSource->isAreaOfEffect) << c.path;
        }
    }
    // The crowd's anchor scans for squads and starts the crowd's fights.
    GameObject& crowd = Copy("templates/crowd");
    const ThreatScanner* scanner = crowd.GetComponentInChildren<ThreatScanner>();
    ASSERT_NE(scanner, nullptr);
    EXPECT_EQ(scanner->gameObject().layer(), GameLayers::Scanner);
    EXPECT_EQ(scanner->TwoSidedFightLayer, GameLayers::Mask(GameLayers::Enemy));
    EXPECT_EQ(scanner->OnThreatFound_TwoSided.callCount(), 1u);
    EXPECT_EQ(scanner->OnThreatDefeated.callCount(), 1u);
    EXPECT_NE(crowd.GetComponent<RigidBody>(), nullptr);
    // The castle's doors fall on a win and report it.
    GameObject& castle = Copy("templates/castle");
    EXPECT_EQ(castle.GetComponent<LevelCompletedListener>()->OnLevelCompleted.callCount(), 1u);
    EXPECT_NE(castle.GetComponentInChildren<CastleDoors>(), nullptr);
}

TEST_F(FightTemplatesTest, ACrowdOfTheBlueTemplateBeatsASquadOfTheRedOne) {
    // Four blue soldiers meet two red ones, so the expected winner has twice the numbers.
    BuildLevel(LevelOptions{.length = 60.0f, .startingAmount = 4});
    spawner->characterTemplate = Content::LoadTemplate("templates/soldier-blue");
    // The squad stands at z 6 and faces back down the track. Its template and its amount are both
    // set before the next frame is stepped.
    engine.Build([&] {
        GameObject& o = engine.CreateObject("Squad");
        o.SetPose(Vec3(0, 0, 6), LookRotation(Vec3(0, 0, -1)));
        o.AddComponent<SpotFinder>();
        auto& s = o.AddComponent<CharactersSpawner>();
        s.characterTemplate = Content::LoadTemplate("templates/soldier-red");
        o.AddComponent<EnemiesSpawner>().spawnsAmount = 2;
    });
    engine.StepFrames(2);
    CharactersGroup& blue = *spawner->group();
    CharactersGroup* red = nullptr;
    // The squad's group is known only as the one that is not the blue spawner's. With more than
    // two groups in the level, the last one found would be taken.
    for (CharactersGroup* g : engine.FindAll<CharactersGroup>())
        if (g != &blue) red = g;
    ASSERT_NE(red, nullptr);
    // Both groups are told to fight, each with the other as its opponent, so the outcome does not
    // depend on a scanner noticing the squad.
    blue.StartFight(*red);
    red->StartFight(blue);
    engine.StepSeconds(20.0);
    EXPECT_EQ(registry->TeamCharacterLeft(Team::Red), 0);
    // How many blue soldiers survive is left open, so tuning the damage does not break the test as
    // long as one is left.
    EXPECT_GE(registry->TeamCharacterLeft(Team::Blue), 1);
}

namespace {

struct FightResult {
    bool won = false;
    int left = 0;  // Blue soldiers standing when the fight ended
    int redLeft = 0;
    double seconds = 0.0;  // from the crowd stopping to the squad's last death (or the crowd's)
    bool bothFell = false;  // halfway through, both sides had lost soldiers and both still stood
};

// The crowd template (its spacing, speeds and scanner) running into a copy of the squad template on a
// straight track, with the game's registry, as a level has them.
FightResult PlayFight(int blue, int red, std::uint32_t seed) {
    UserPreferences::ResetForNextEngine();
    Random::Seed(seed);
    Engine engine;
    CharactersContainer* registry = nullptr;
    FollowerBehaviour* crowd = nullptr;
    engine.Build([&] {
        GameObject& pathObject = engine.CreateObject("Level Path");
        pathObject.AddComponent<LevelPath>().points = {Vec3(0, 0, 0), Vec3(0, 0, 60)};
        GameObject& floor = engine.CreateObject("Floor");
        floor.SetLayer(GameLayers::Track);
        floor.SetPosition(Vec3(0, -0.25f, 30));
        floor.AddComponent<BoxCollider>().size = Vec3(20, 0.5f, 80);
        floor.AddComponent<NavigationSurface>().size = Vec3(20, 0.5f, 80);
        registry = &engine.CreateObject("Registry").AddComponent<CharactersContainer>();
        GameObject& c = engine.Instantiate(Content::LoadTemplate("templates/crowd"), Vec3(0.0f), IdentityRotation());
        crowd = c.GetComponent<FollowerBehaviour>();
        crowd->StartingAmount = blue;
        crowd->lookAt = engine.CreateObject("Look At");
        GameObject& s = engine.Instantiate(Content::LoadTemplate("templates/squad-red"), Vec3(0, 0, 25),
                                           LookRotation(Vec3(0, 0, -1)));
        s.GetComponent<EnemiesSpawner>()->spawnsAmount = red;
    });
    engine.StepFrames(2);
    crowd->StartMoving();
    FightResult r;
    while (!crowd->IsFighting() && engine.clock().time < 30.0) engine.StepFrames(1);
    const double start = engine.clock().time;
    std::vector<std::pair<double, std::pair<int, int>>> counts;
    while (registry->TeamCharacterLeft(Team::Red) > 0 && registry->TeamCharacterLeft(Team::Blue) > 0 &&
           engine.clock().time < start + 120.0) {
        engine.StepFrames(6);
        counts.push_back({engine.clock().time - start,
                          {registry->TeamCharacterLeft(Team::Blue), registry->TeamCharacterLeft(Team::Red)}});
    }
    r.seconds = engine.clock().time - start;
    r.left = registry->TeamCharacterLeft(Team::Blue);
    r.redLeft = registry->TeamCharacterLeft(Team::Red);
    r.won = r.redLeft == 0 && r.left > 0;
    for (const auto& [t, n] : counts)
        if (t >= r.seconds * 0.5) {
            r.bothFell = n.first < blue && n.second < red && n.first > 0 && n.second > 0;
            break;
        }
    return r;
}

}  // namespace

// Fights are an exchange: a crowd a fifth larger than the squad wins with a few left, having lost about
// one soldier per enemy, and both counts fall through the fight; a crowd no larger than the squad
// loses; one twice the squad's size wins cheaply. The table (means over a few seeds) is printed for
// balancing. A close fight turns on small things: over 200 seeds a crowd a fifth larger wins about
// nine in ten, so one of its seeds here may be lost; the others never vary.
TEST(FightExchangeTest, AFightCostsAboutOneBlueSoldierPerRedOne) {
    if (Content::Root() != PHALANX_CONTENT_DIR) Content::SetRoot(PHALANX_CONTENT_DIR);
    GameContent::Install();
    test::TempDataDir dir;
    struct Case {
        int blue, red;
        int minWins, maxWins;  // of kSeeds
        double minLossPerKill, maxLossPerKill;  // Blue soldiers lost per Red one killed, when won
        bool exchange;  // both counts fall through the fight
    };
    constexpr int kSeeds = 3;
    std::printf("%5s %5s %5s %10s %9s %8s\n", "blue", "red", "wins", "blue left", "red left", "seconds");
    for (const Case& c :
         {Case{6, 5, 2, 3, 0.7, 1.1, true}, Case{12, 10, 2, 3, 0.7, 1.1, true}, Case{24, 20, 2, 3, 0.7, 1.1, true},
          Case{48, 40, 2, 3, 0.7, 1.1, true}, Case{120, 100, 2, 3, 0.7, 1.1, true}, Case{30, 15, 3, 3, 0.0, 0.4, false},
          Case{10, 10, 0, 0, 0, 0, false}, Case{30, 30, 0, 0, 0, 0, false}, Case{8, 16, 0, 0, 0, 0, false}}) {
        int wins = 0;
        double left = 0.0, redLeft = 0.0, seconds = 0.0;
        for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
            const FightResult r = PlayFight(c.blue, c.red, seed);
            wins += r.won ? 1 : 0;
            left += r.left;
            redLeft += r.redLeft;
            seconds += r.seconds;
            if (c.exchange) {
                EXPECT_TRUE(r.bothFell) << c.blue << " against " << c.red << ", seed " << seed;
            }
        }
        left /= kSeeds;
        redLeft /= kSeeds;
        seconds /= kSeeds;
        std::printf("%5d %5d %3d/%d %10.1f %9.1f %8.1f\n", c.blue, c.red, wins, kSeeds, left, redLeft, seconds);
        EXPECT_GE(wins, c.minWins) << c.blue << " against " << c.red;
        EXPECT_LE(wins, c.maxWins) << c.blue << " against " << c.red;
        if (c.minWins > 0) {
            const double lossPerKill = (c.blue - left) / c.red;
            EXPECT_GE(lossPerKill, c.minLossPerKill) << c.blue << " against " << c.red;
            EXPECT_LE(lossPerKill, c.maxLossPerKill) << c.blue << " against " << c.red;
        }
    }
}
