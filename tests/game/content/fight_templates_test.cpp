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
#include "support/level_fixture.h"

#include <gtest/gtest.h>

using namespace phx;
using phx::test::LevelFixture;
using phx::test::LevelOptions;

namespace {

class FightTemplatesTest : public LevelFixture {
protected:
    void SetUp() override { GameContent::Install(); }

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
    BuildLevel(LevelOptions{.length = 60.0f, .startingAmount = 4});
    spawner->characterTemplate = Content::LoadTemplate("templates/soldier-blue");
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
    for (CharactersGroup* g : engine.FindAll<CharactersGroup>())
        if (g != &blue) red = g;
    ASSERT_NE(red, nullptr);
    blue.StartFight(*red);
    red->StartFight(blue);
    engine.StepSeconds(20.0);
    EXPECT_EQ(registry->TeamCharacterLeft(Team::Red), 0);
    EXPECT_GE(registry->TeamCharacterLeft(Team::Blue), 1);
}
