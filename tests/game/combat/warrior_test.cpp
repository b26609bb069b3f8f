// Warriors: choosing targets over an enemy group, striking strictly within range, and always ending
// an attack.

#include "game/combat/Character.h"
#include "game/combat/CharacterAnimator.h"
#include "game/combat/CharacterBody.h"
#include "game/combat/CharactersGroup.h"
#include "game/combat/Health.h"
#include "game/combat/SwordDamageSource.h"
#include "game/combat/TargetFinder.h"
#include "game/combat/WarriorBehaviour.h"
#include "game/flow/GameLayers.h"
#include "platform/animation/animation.h"
#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "support/level_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace phx;
using phx::test::LevelFixture;
using phx::test::LevelOptions;

namespace {

// Fighters without a navigation agent stand where they are put, so distances stay exact.
class WarriorTest : public LevelFixture {
protected:
    // The fixed frame of 0.02 s turns step counts into time: Steps(5) is 0.1 s and one second is
    // 50 steps. The seed makes the random choices repeat from run to run.
    void SetUp() override {
        BuildLevel(LevelOptions{.crowd = false});
        engine.SetHeadlessFrameTime(0.02f);
        Random::Seed(5);
    }

    // Names need not be unique: the tests that loop over cases make a new "Blue" and "Red" each
    // time and work through the returned reference.
    CharactersGroup& Group(const char* name) {
        CharactersGroup* g = nullptr;
        engine.Build([&] { g = &engine.CreateObject(name).AddComponent<CharactersGroup>(); });
        return *g;
    }

    // Builds a fighter as a child of its group, with a reach of 3 that the tests' distances are
    // measured against. Call it before the fight starts, in the order the test expects the members
    // to be listed.
    Character& Fighter(CharactersGroup& group, Vec3 at, float damage = 10.0f) {
        Character* c = nullptr;
        engine.Build([&] {
            GameObject& o = engine.CreateObject("Fighter", &group.gameObject());
            o.SetPosition(at);
            auto& health = o.AddComponent<Health>();
            c = &o.AddComponent<Character>();
            // The calls are wired by component and method name as text, so renaming either one is
            // not caught by the compiler.
            health.OnDead.AddCall(o, "Character", "OnCharacterDead");
            c->assignedGroup = group;
            auto& warrior = o.AddComponent<WarriorBehaviour>();
            warrior.attackRange = 3.0f;
            warrior.OnTargetFound.AddCall(o, "Character", "OnTargetFound");
            o.AddComponent<TargetFinder>();
            o.AddComponent<CharacterBody>();
            o.AddComponent<Animator>().controllerFile =
                Content::LoadSharedAsset<AnimatorControllerAsset>("animation/soldier");
            o.AddComponent<CharacterAnimator>();
            auto& fist = o.AddComponent<SwordDamageSource>();
            fist.damage = damage;
        });
        c->Animator()->SetWeapon(4);  // fists: the 0.7 s clip
        // Runs after the build, once the new child has all its components, so that the group's
        // list takes it in.
        group.RefreshCharacters();
        return *c;
    }

    // Dereferences without a check, so it is meant for characters made by Fighter, which always
    // adds the component.
    static WarriorBehaviour& W(Character& c) { return *c.GetComponent<WarriorBehaviour>(); }
    void Steps(int n) { engine.StepFrames(n); }
};

}  // namespace

// With 3 against 2, attackers 0 and 1 take enemies 0 and 1 in order, and attacker 2 finds both
// claimed and may share either. With 1 against 0 the target stays null.
TEST_F(WarriorTest, AttackersTakeUnclaimedEnemiesInListOrderThenDoubleUpAtRandom) {
    struct Case {
        int attackers, enemies;
    };
    for (const Case c : {Case{3, 2}, Case{2, 2}, Case{1, 0}}) {
        CharactersGroup& blue = Group("Blue");
        CharactersGroup& red = Group("Red");
        std::vector<Character*> a, e;
        for (int i = 0; i < c.attackers; ++i) a.push_back(&Fighter(blue, Vec3(i, 0, 0)));
        for (int i = 0; i < c.enemies; ++i) e.push_back(&Fighter(red, Vec3(i, 0, 20)));
        blue.StartFight(red);
        Steps(1);
        for (int i = 0; i < c.attackers; ++i) {
            Character* target = W(*a[i]).Target();
            if (c.enemies == 0) {
                EXPECT_EQ(target, nullptr);
            } else if (i < c.enemies) {
                EXPECT_EQ(target, e[i]) << c.attackers << " v " << c.enemies << ", attacker " << i;
            } else {
                // Accepts either enemy, so the result does not hang on the seed. It reads e[0] and
                // e[1] directly: a case with more attackers than enemies needs two enemies, or
                // none at all.
                EXPECT_TRUE(target == e[0] || target == e[1]) << "attacker " << i;
            }
            // The target's health is what the fists aim at.
            if (target) {
                EXPECT_EQ(a[i]->DamageSource()->Target(), target->GetHealth());
            }
        }
        for (Character* enemy : e) EXPECT_TRUE(enemy->IsTargeted);
        // Only the enemies' own group clears their marks.
        blue.StopFight();
        for (Character* enemy : e) EXPECT_TRUE(enemy->IsTargeted);
        red.StopFight();
        for (Character* enemy : e) EXPECT_FALSE(enemy->IsTargeted);
        // The next case puts its fighters on the same spots, so these have to go first.
        for (Character* x : a) engine.Destroy(x->gameObject());
        for (Character* x : e) engine.Destroy(x->gameObject());
        Steps(1);
    }
}

TEST_F(WarriorTest, AnAttackStartsStrictlyInsideTheRangeAndOnlyTheStepAfterTheTargetIsFound) {
    CharactersGroup& blue = Group("Blue");
    CharactersGroup& red = Group("Red");
    Character& attacker = Fighter(blue, Vec3(0, 0, 0));
    // Its distance equals attackRange exactly, the one value that tells "less than" from "at
    // most". Moving it to 2.999 below is then enough to set off the attack.
    Character& atRange = Fighter(red, Vec3(0, 0, 3));
    blue.StartFight(red);
    Steps(1);
    EXPECT_EQ(W(attacker).Target(), &atRange);
    EXPECT_FALSE(W(attacker).IsAttacking());
    Steps(5);
    EXPECT_FALSE(W(attacker).IsAttacking());  // exactly 3 away: not yet
    atRange.gameObject().SetPosition(Vec3(0, 0, 2.999f));
    Steps(1);
    EXPECT_TRUE(W(attacker).IsAttacking());

    // Already in reach when found: the blow starts a step later.
    CharactersGroup& blue2 = Group("Blue 2");
    CharactersGroup& red2 = Group("Red 2");
    // Ten units aside and in groups of its own, this pair is out of reach of the first one, which
    // is still fighting.
    Character& quick = Fighter(blue2, Vec3(10, 0, 0));
    Fighter(red2, Vec3(10, 0, 1));
    blue2.StartFight(red2);
    Steps(1);
    EXPECT_FALSE(W(quick).IsAttacking());
    Steps(1);
    EXPECT_TRUE(W(quick).IsAttacking());
}

TEST_F(WarriorTest, BlowsLandAtTheHitMomentAndTheEndFreesTheWarriorForTheNext) {
    CharactersGroup& blue = Group("Blue");
    CharactersGroup& red = Group("Red");
    Character& attacker = Fighter(blue, Vec3(0, 0, 0), 25.0f);
    Character& foe = Fighter(red, Vec3(0, 0, 1));
    blue.StartFight(red);
    engine.StepSeconds(3.0);
    // Fist clips of 0.7 s: several blows in three seconds, each after the last one ended.
    const float taken = 100.0f - foe.GetHealth()->CurrentHealth();
    // At 25 a blow, this asks for three blows and allows four. Three seconds hold four whole clips
    // of 0.7 s (2.8 s), and four blows use up the foe's 100 health.
    EXPECT_GE(taken, 75.0f);
    EXPECT_LE(taken, 100.0f);
    // The foe died; the warrior keeps striking it until it is gone, then stands without a target.
    engine.StepSeconds(1.0);
    EXPECT_EQ(W(attacker).Target(), nullptr);
    EXPECT_FALSE(W(attacker).IsAttacking());
}

TEST_F(WarriorTest, ATargetDestroyedInMidAttackIsReplacedOnceTheAttackEnds) {
    CharactersGroup& blue = Group("Blue");
    CharactersGroup& red = Group("Red");
    Character& attacker = Fighter(blue, Vec3(0, 0, 0));
    Character& first = Fighter(red, Vec3(0, 0, 1));
    Character& second = Fighter(red, Vec3(1, 0, 1));
    // Second in the list, it claims the second enemy but stands about 4.1 away from it, outside
    // its reach of 3. So it holds the claim without striking, and that enemy survives to be the
    // replacement.
    Character& other = Fighter(blue, Vec3(5, 0, 0));
    blue.StartFight(red);
    Steps(2);
    ASSERT_EQ(W(attacker).Target(), &first);
    ASSERT_EQ(W(other).Target(), &second);
    ASSERT_TRUE(W(attacker).IsAttacking());
    engine.Destroy(first.gameObject());
    Steps(1);
    // Losing the target does not cut the attack short; a new target is taken only after the 0.7 s
    // clip, which the following second covers.
    EXPECT_TRUE(W(attacker).IsAttacking());
    engine.StepSeconds(1.0);
    EXPECT_EQ(W(attacker).Target(), &second);  // every enemy claimed: the one left
}

// Each case keeps the clip's finishing moment from arriving, so only the warrior's own time limit
// can end the attack. The cases differ in whether a clip length was known by then.
TEST_F(WarriorTest, AnAttackWhoseEndNeverComesEndsAfterTheClipAndAMargin) {
    struct Case {
        const char* what;
        void (*spoil)(Animator&);
        double endsBy;  // seconds after the attack begins
    };
    const Case cases[] = {
        {"animator off", [](Animator& a) { a.SetEnabled(false); },
         WarriorBehaviour::kDefaultAttackSeconds + WarriorBehaviour::kAttackMarginSeconds},
        // Stopped before the trigger is taken: no clip to measure, the default bounds it.
        {"animator stopped", [](Animator& a) { a.speed = 0.0f; },
         WarriorBehaviour::kDefaultAttackSeconds + WarriorBehaviour::kAttackMarginSeconds},
        {"no attack state for the weapon", [](Animator& a) { a.SetInteger("Weapon", 9); },
         WarriorBehaviour::kDefaultAttackSeconds + WarriorBehaviour::kAttackMarginSeconds},
        // The fist clip (0.7 s) was seen before it was cut: it bounds the attack.
        {"clip cut short", [](Animator& a) { a.Play("Blocking"); }, 0.7 + WarriorBehaviour::kAttackMarginSeconds},
    };
    // Fighters of earlier cases are not destroyed, so each new pair stands ten units further
    // along, out of their reach.
    float x = 0.0f;
    for (const Case& c : cases) {
        CharactersGroup& blue = Group("Blue");
        CharactersGroup& red = Group("Red");
        Character& attacker = Fighter(blue, Vec3(x, 0, 0));
        Fighter(red, Vec3(x, 0, 1));
        x += 10.0f;
        Animator& animator = *attacker.GetComponent<Animator>();
        // The label decides when the spoiling happens, so renaming that case here or in the table
        // alone would change what it tests.
        if (std::string(c.what) != "clip cut short") c.spoil(animator);
        blue.StartFight(red);
        Steps(2);
        ASSERT_TRUE(W(attacker).IsAttacking()) << c.what;
        if (std::string(c.what) == "clip cut short") {
            // By now the clip has played for a few steps, 0.06 s more, and is still far from its
            // end at 0.7 s.
            Steps(3);
            c.spoil(animator);
        }
        // The five-second cap turns an attack that never ends into a failed check instead of a
        // hang. Looking after every single step also catches a gap of just one step before the
        // next attack.
        const double began = engine.clock().time;
        while (W(attacker).IsAttacking() && engine.clock().time - began < 5.0) Steps(1);
        EXPECT_FALSE(W(attacker).IsAttacking()) << c.what;
        // The extra 0.1 s is five steps of slack, since an end can only be noticed on a whole
        // step.
        EXPECT_LE(engine.clock().time - began, c.endsBy + 0.1) << c.what;
        blue.StopFight();
    }
}

TEST_F(WarriorTest, ABlockedWarriorNeverSeeksAndOneWithoutEnemiesStands) {
    CharactersGroup& blue = Group("Blue");
    CharactersGroup& red = Group("Red");
    Character& blocked = Fighter(blue, Vec3(0, 0, 0));
    Fighter(red, Vec3(0, 0, 1));
    W(blocked).BlockAttack();
    blue.StartFight(red);
    Steps(5);
    EXPECT_EQ(W(blocked).Target(), nullptr);
    // Stopping and starting the fight again must not lift the block.
    blue.StopFight();
    blue.StartFight(red);
    Steps(5);
    EXPECT_EQ(W(blocked).Target(), nullptr);
    EXPECT_FALSE(W(blocked).IsAttacking());

    CharactersGroup& empty = Group("Empty");
    CharactersGroup& lonely = Group("Lonely");
    Character& idle = Fighter(lonely, Vec3(5, 0, 0));
    lonely.StartFight(empty);
    Steps(5);
    EXPECT_EQ(W(idle).Target(), nullptr);
    // Having nobody to fight is not the same as being blocked or giving up: the warrior remains
    // able to attack.
    EXPECT_TRUE(W(idle).CanAttack());
}

using TargetFinderTest = LevelFixture;

TEST_F(TargetFinderTest, TheProximitySearchFallsBackToTheNearestLivingEnemy) {
    BuildLevel(LevelOptions{.startingAmount = 1});
    CharactersSpawner& near = Squad(1, 30.0f);
    CharactersSpawner& far = Squad(1, 60.0f);
    engine.StepFrames(2);
    Character& soldier = *spawner->group()->Characters[0];
    TargetFinder& finder = *soldier.GetComponent<TargetFinder>();
    // Far shorter than the 30 and 60 the squads were made with, so the overlap finds nobody and
    // the fallback has to answer.
    finder.overlapRange = 5.0f;
    // The returned character alone does not show which search found it; the logged text does, so
    // capturing starts before the first call.
    log::LogCapture capture;
    EXPECT_EQ(finder.FindTarget(), near.group()->Characters[0].get());
    EXPECT_TRUE(capture.Contains("GETTING CLOSEST"));
    near.group()->Characters[0]->GetHealth()->Kill();
    EXPECT_EQ(finder.FindTarget(), far.group()->Characters[0].get());
    // In range, a collider of an enemy is picked, dead or not.
    capture.Clear();
    // Lies between 30 and 60, so the near squad's member, killed above, is now within the overlap.
    finder.overlapRange = 40.0f;
    EXPECT_NE(finder.FindTarget(), nullptr);
    EXPECT_FALSE(capture.Contains("GETTING CLOSEST"));
}

TEST_F(WarriorTest, AOneSidedAttackerGivesUpATargetBeyondTwiceItsRange) {
    CharactersGroup& crowd = Group("Crowd");
    CharactersGroup& raiders = Group("Raiders");
    Character& runner = Fighter(crowd, Vec3(0, 0, 5));
    Character& raider = Fighter(raiders, Vec3(0, 0, 0));
    // Must be set before the chase starts, because the limit is worked out at that point: 2 * 4 =
    // 8. The runner, 5 away, is inside that limit but beyond the attack range of 3, so no blow
    // interferes.
    raider.GetComponent<TargetFinder>()->overlapRange = 4.0f;
    raiders.StartChase(crowd);
    EXPECT_FLOAT_EQ(W(raider).chaseLimit, 8.0f);
    Steps(2);
    EXPECT_EQ(W(raider).Target(), &runner);
    EXPECT_TRUE(W(raider).CanAttack());
    runner.gameObject().SetPosition(Vec3(0, 0, 7.9f));  // still within 8: it keeps on
    engine.StepSeconds(1.0);
    EXPECT_TRUE(W(raider).CanAttack());
    runner.gameObject().SetPosition(Vec3(0, 0, 8.1f));
    // A whole second is allowed, so the test does not fix the exact step on which the raider gives
    // up.
    engine.StepSeconds(1.0);
    EXPECT_FALSE(W(raider).CanAttack());
    EXPECT_EQ(W(raider).EnemyGroup(), nullptr);
    // A two-sided fight has no limit, also for a chaser that had not given up yet.
    raiders.StartChase(crowd);
    EXPECT_FLOAT_EQ(W(raider).chaseLimit, 8.0f);
    raiders.StartFight(crowd);
    // Zero stands for no limit. No step runs between the two starts, so the raider cannot give up
    // first although the runner is still 8.1 away.
    EXPECT_FLOAT_EQ(W(raider).chaseLimit, 0.0f);
}
