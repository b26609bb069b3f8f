// Weapons: the arrow's arc, bows and their single arrow, melee and area blows, and the weapon rack.

#include "game/combat/ArrowProjectile.h"
#include "game/combat/BowDamageSource.h"
#include "game/combat/Character.h"
#include "game/combat/CharactersGroup.h"
#include "game/combat/Health.h"
#include "game/combat/Parabola.h"
#include "game/combat/SwitchableDamageSource.h"
#include "game/combat/SwordDamageSource.h"
#include "game/combat/WarriorBehaviour.h"
#include "game/flow/GameLayers.h"
#include "platform/animation/animation.h"
#include "platform/content/content.h"
#include "support/level_fixture.h"

#include <gtest/gtest.h>

using namespace phx;
using phx::test::LevelFixture;

TEST(Parabola, PassesItsEndsAndBulgesUpwardByItsHeight) {
    struct Case {
        Vec3 start, end;
        float height, t;
        Vec3 expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {4, 0, 0}, 2.0f, 0.5f, {2, 2, 0}},  // level ends: straight up
        {{0, 0, 0}, {4, 0, 0}, 2.0f, 0.0f, {0, 0, 0}},
        {{0, 0, 0}, {4, 0, 0}, 2.0f, 1.0f, {4, 0, 0}},
        {{0, 0, 0}, {4, 0.05f, 0}, 2.0f, 0.25f, {1, 1.5125f, 0}},  // within 0.1: still level
        // A slope: the midpoint (2, 1, 0) moved by 1 along the slope's upward normal.
        {{0, 0, 0}, {4, 2, 0}, 1.0f, 0.5f, {1.5528f, 1.8944f, 0}},
        // Downhill the normal still points up.
        {{4, 2, 0}, {0, 0, 0}, 1.0f, 0.5f, {1.5528f, 1.8944f, 0}},
        // Ends straight above each other: the straight line.
        {{1, 0, 1}, {1, 4, 1}, 3.0f, 0.5f, {1, 2, 1}},
        // Not clamped: past the end the curve goes on, below the line.
        {{0, 0, 0}, {4, 0, 0}, 2.0f, 1.5f, {6, -6, 0}},
    };
    Parabola p;
    for (const Case& c : cases) {
        const Vec3 got = p.GetParabola(c.start, c.end, c.height, c.t);
        EXPECT_NEAR(glm::distance(got, c.expected), 0.0f, 1e-3f)
            << c.t << ": " << got.x << " " << got.y << " " << got.z;
    }
}

namespace {

class WeaponsTest : public LevelFixture {
protected:
    void SetUp() override {
        BuildLevel(test::LevelOptions{.crowd = false});
        engine.SetHeadlessFrameTime(0.02f);
    }

    // A bare character with a health, standing at `at`.
    Character& Dummy(Vec3 at, int layer = GameLayers::Enemy) {
        Character* c = nullptr;
        engine.Build([&] {
            GameObject& o = engine.CreateObject("Dummy");
            o.SetLayer(layer);
            o.SetPosition(at);
            o.AddComponent<Health>();
            c = &o.AddComponent<Character>();
            c->team = Team::Red;
            auto& capsule = o.AddComponent<CapsuleCollider>();
            capsule.radius = 0.3f;
            capsule.center = Vec3(0, 1, 0);
            o.AddComponent<RigidBody>().isKinematic = true;
        });
        return *c;
    }

    BowDamageSource& Bow(Vec3 at, int limit) {
        BowDamageSource* bow = nullptr;
        engine.Build([&] {
            GameObject& o = engine.CreateObject("Archer");
            o.SetPosition(at);
            bow = &o.AddComponent<BowDamageSource>();
            bow->damage = 10.0f;
            bow->ArrowLimit = limit;
            bow->projectileTemplate = Content::LoadTemplate("templates/arrow");
            bow->OnOutOfAmmo.AddListener([this] { ++outOfAmmo; });
        });
        return *bow;
    }

    ArrowProjectile& ArrowOf(BowDamageSource& bow) { return *dynamic_cast<ArrowProjectile*>(bow.Projectile()); }

    int outOfAmmo = 0;
};

}  // namespace

TEST_F(WeaponsTest, ABowWithALimitOfThreeFiresThreeArrowsThenOnlyReportsItsEmptyQuiver) {
    Character& target = Dummy(Vec3(0, 0, 8));
    BowDamageSource& bow = Bow(Vec3(0, 0, 0), 3);
    ArrowProjectile& arrow = ArrowOf(bow);
    EXPECT_FALSE(arrow.gameObject().activeSelf());  // made with the bow, hidden
    EXPECT_EQ(arrow.gameObject().parent(), nullptr);
    int arrived = 0;
    arrow.OnArrowDestroyed.AddListener([&] { ++arrived; });
    bow.SetTarget(target.GetHealth());
    for (int shot = 0; shot < 5; ++shot) {
        bow.ApplyDamage();
        engine.StepSeconds(0.6);
    }
    EXPECT_EQ(bow.ArrowsUsed(), 3);
    EXPECT_EQ(arrived, 3);
    EXPECT_EQ(outOfAmmo, 2);
    EXPECT_FLOAT_EQ(target.GetHealth()->CurrentHealth(), 70.0f);
}

TEST_F(WeaponsTest, TwoBlowsWithinHalfASecondFireOneArrowAndTheSecondIsNotCounted) {
    Character& target = Dummy(Vec3(0, 0, 8));
    BowDamageSource& bow = Bow(Vec3(0, 0, 0), 3);
    bow.SetTarget(target.GetHealth());
    bow.ApplyDamage();
    engine.StepSeconds(0.2);
    bow.ApplyDamage();  // the arrow is still in flight
    EXPECT_EQ(bow.ArrowsUsed(), 1);
    engine.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(target.GetHealth()->CurrentHealth(), 90.0f);
    EXPECT_EQ(outOfAmmo, 0);
}

TEST_F(WeaponsTest, ABowWithoutATargetOrArrowFiresNothingAndCountsNothing) {
    BowDamageSource& bow = Bow(Vec3(0, 0, 0), 3);
    bow.ApplyDamage();
    EXPECT_EQ(bow.ArrowsUsed(), 0);
    EXPECT_FALSE(bow.Projectile()->gameObject().activeSelf());
    BowDamageSource* empty = nullptr;
    engine.Build([&] { empty = &engine.CreateObject("Unstrung").AddComponent<BowDamageSource>(); });
    empty->SetTarget(Dummy(Vec3(0, 0, 3)).GetHealth());
    empty->ApplyDamage();
    EXPECT_EQ(empty->ArrowsUsed(), 0);
}

TEST_F(WeaponsTest, AnArrowFliesTheArcToAboveItsTargetAndTheShieldCountsOnArrival) {
    Character& target = Dummy(Vec3(0, 0, 8));
    BowDamageSource& bow = Bow(Vec3(0, 0, 0), 10);
    ArrowProjectile& arrow = ArrowOf(bow);
    int arrived = 0;
    arrow.OnArrowDestroyed.AddListener([&] { ++arrived; });
    bow.SetTarget(target.GetHealth());
    bow.ApplyDamage();
    engine.StepSeconds(0.25);  // halfway: over the middle, two above the line to (0, 1, 8)
    const Vec3 mid = arrow.gameObject().position();
    EXPECT_NEAR(mid.z, 4.0f, 0.35f);
    EXPECT_GT(mid.y, 2.0f);
    EXPECT_GT(arrow.gameObject().forward().z, 0.5f);  // pointing along its way
    target.StartBlocking(true);  // shielded only after the shot
    engine.StepSeconds(0.3);
    EXPECT_EQ(arrived, 1);
    EXPECT_FLOAT_EQ(target.GetHealth()->CurrentHealth(), 100.0f);
    EXPECT_FALSE(arrow.gameObject().activeSelf());
    // On arrival it stands on its aim point and keeps the heading it flew with.
    EXPECT_NEAR(glm::distance(arrow.gameObject().position(), Vec3(0, 1, 8)), 0.0f, 0.5f);
    EXPECT_LT(arrow.gameObject().forward().y, -0.1f);
}

TEST_F(WeaponsTest, AnArrowWhoseTargetIsDestroyedInFlightVanishesWithoutDamageOrEvent) {
    Character& target = Dummy(Vec3(0, 0, 8));
    BowDamageSource& bow = Bow(Vec3(0, 0, 0), 10);
    ArrowProjectile& arrow = ArrowOf(bow);
    int arrived = 0;
    arrow.OnArrowDestroyed.AddListener([&] { ++arrived; });
    bow.SetTarget(target.GetHealth());
    bow.ApplyDamage();
    engine.StepSeconds(0.1);
    engine.Destroy(target.gameObject());
    engine.StepSeconds(0.1);
    EXPECT_FALSE(arrow.gameObject().activeSelf());
    EXPECT_EQ(arrived, 0);
    // The bow can shoot again at once.
    bow.SetTarget(Dummy(Vec3(2, 0, 8)).GetHealth());
    bow.ApplyDamage();
    EXPECT_EQ(bow.ArrowsUsed(), 2);
}

TEST_F(WeaponsTest, AMeleeBlowHitsTheTargetInFullShieldOrNotAndADeadOneNotAtAll) {
    Character& target = Dummy(Vec3(0, 0, 2));
    SwordDamageSource* fist = nullptr;
    engine.Build([&] {
        fist = &engine.CreateObject("Fighter").AddComponent<SwordDamageSource>();
        fist->damage = 30.0f;
    });
    fist->ApplyDamage();  // no target: nothing
    fist->SetTarget(target.GetHealth());
    target.StartBlocking(true);
    fist->ApplyDamage();
    EXPECT_FLOAT_EQ(target.GetHealth()->CurrentHealth(), 70.0f);
    target.GetHealth()->Kill();
    fist->ApplyDamage();
    EXPECT_FLOAT_EQ(target.GetHealth()->CurrentHealth(), 0.0f);
}

TEST_F(WeaponsTest, AnAreaBlowHurtsEachNeighbourOnceAndTheTargetOnce) {
    // A squad of five in a tight ring around its first member; one more far off.
    CharactersSpawner& squad = Squad(5, 10.0f);
    engine.StepFrames(2);
    CharactersGroup& group = *squad.group();
    ASSERT_EQ(group.CharactersCount(), 5);
    Character& struck = *group.Characters[0];
    SwordDamageSource* hammer = nullptr;
    engine.Build([&] {
        hammer = &engine.CreateObject("Hammer").AddComponent<SwordDamageSource>();
        hammer->damage = 10.0f;
        hammer->isAreaOfEffect = true;
        hammer->areaRadius = 3.0f;
        hammer->numberOfTargets = 4;
        hammer->enemyLayer = GameLayers::Mask(GameLayers::Enemy);
    });
    const float full = struck.GetHealth()->maxHealth;
    ASSERT_FLOAT_EQ(struck.GetHealth()->CurrentHealth(), full);
    hammer->SetTarget(struck.GetHealth());
    hammer->ApplyDamage();
    int hurt = 0;
    for (const auto& m : group.Characters)
        if (m.get() != &struck && m->GetHealth()->CurrentHealth() < full) {
            EXPECT_FLOAT_EQ(m->GetHealth()->CurrentHealth(), full - 10.0f);
            ++hurt;
        }
    // Four slots, the target in one of them (or not hit at all): three neighbours at most.
    EXPECT_GE(hurt, 3);
    EXPECT_LE(hurt, 4);
    EXPECT_FLOAT_EQ(struck.GetHealth()->CurrentHealth(), full - 10.0f);
    EXPECT_LE(hammer->CloseTargets().size(), 4u);

    // A struck character with no group: hurt once, nobody else.
    Character& loner = Dummy(Vec3(0, 0, 30));
    hammer->SetTarget(loner.GetHealth());
    hammer->ApplyDamage();
    EXPECT_FLOAT_EQ(loner.GetHealth()->CurrentHealth(), 90.0f);
    EXPECT_TRUE(hammer->CloseTargets().empty());
}

TEST_F(WeaponsTest, CloseTargetsAskForAtLeastOneSlotAndListACharacterOnceForAllItsColliders) {
    CharactersSpawner& squad = Squad(2, 10.0f);
    engine.StepFrames(2);
    CharactersGroup& group = *squad.group();
    Character& a = *group.Characters[0];
    Character& b = *group.Characters[1];
    // A second collider on b, a child.
    engine.Build([&] {
        GameObject& arm = engine.CreateObject("Arm", &b.gameObject());
        arm.SetLayer(GameLayers::Enemy);
        arm.SetLocalPosition(Vec3(0, 1, 0));
        arm.AddComponent<SphereCollider>().radius = 0.4f;
        arm.AddComponent<Character>();  // its own object's character is the one that counts
    });
    engine.StepFrames(1);
    const LayerMask enemies = GameLayers::Mask(GameLayers::Enemy);
    // No slot asked for: one is used anyway.
    const auto one = group.GetCloseTargets(a, 5.0f, 0, enemies);
    EXPECT_LE(one.size(), 1u);
    auto many = group.GetCloseTargets(a, 5.0f, 8, enemies);
    for (const auto& c : many) EXPECT_NE(c.get(), &a);
    EXPECT_EQ(std::count(many.begin(), many.end(), Ref<Character>(b)), 1);
    // A target alone in its single slot leaves nothing.
    EXPECT_TRUE(group.GetCloseTargets(a, 0.1f, 1, enemies).empty());
}

TEST_F(WeaponsTest, TheRackSwitchesModelAnimationAndRangeOnlyWhenTheWeaponChanges) {
    // A soldier template: no bow, so it starts with fists.
    GameObject* o = nullptr;
    engine.Build([&] { o = &engine.Instantiate(BlueSoldier(), Vec3(0, 0, 5), IdentityRotation()); });
    engine.StepFrames(1);
    auto& rack = *o->GetComponent<SwitchableDamageSource>();
    auto& warrior = *o->GetComponent<WarriorBehaviour>();
    const Animator& animator = *o->GetComponent<Animator>();
    auto models = [&] { return std::vector<bool>{rack.hammer->activeSelf(), rack.spear->activeSelf()}; };
    EXPECT_EQ(rack.WeaponIndex(), 4);
    EXPECT_EQ(animator.GetInteger(Animator::StringToHash("Weapon")), 4);
    EXPECT_FLOAT_EQ(warrior.attackRange, 3.0f);
    struct Step {
        void (SwitchableDamageSource::*op)();
        int index;
        float range;
        std::vector<bool> shown;
    };
    for (const Step& s : {Step{&SwitchableDamageSource::SwitchOnSpear, 3, 20.0f, {false, true}},
                          Step{&SwitchableDamageSource::SwitchOnHammers, 2, 3.0f, {true, false}},
                          Step{&SwitchableDamageSource::SwitchOnFist, 4, 3.0f, {false, false}}}) {
        (rack.*s.op)();
        EXPECT_EQ(rack.WeaponIndex(), s.index);
        EXPECT_EQ(animator.GetInteger(Animator::StringToHash("Weapon")), s.index);
        EXPECT_FLOAT_EQ(warrior.attackRange, s.range);
        EXPECT_EQ(models(), s.shown);
    }
    // The weapon already held: the range a designer changed stays.
    warrior.attackRange = 7.0f;
    rack.SwitchOnFist();
    EXPECT_FLOAT_EQ(warrior.attackRange, 7.0f);

    // Every source aims at the rack's target; the blow comes from the current weapon only.
    Character& foe = Dummy(Vec3(0, 0, 6));
    // The fist's blow must tell apart from the others' for the health left to show which one struck.
    const float fist = rack.fistDamageSource->damage;
    ASSERT_GT(fist, 0.0f);
    ASSERT_NE(fist, rack.hammerDamageSource->damage);
    ASSERT_NE(fist, rack.spearDamageSource->damage);
    rack.SetTarget(foe.GetHealth());
    EXPECT_EQ(rack.hammerDamageSource->Target(), foe.GetHealth());
    EXPECT_EQ(rack.spearDamageSource->Target(), foe.GetHealth());
    rack.ApplyDamage();
    EXPECT_FLOAT_EQ(foe.GetHealth()->CurrentHealth(), 100.0f - fist);
    // A weapon whose source is missing deals nothing.
    rack.SwitchOnSpear();
    rack.spearDamageSource = nullptr;
    rack.ApplyDamage();
    EXPECT_FLOAT_EQ(foe.GetHealth()->CurrentHealth(), 100.0f - fist);
}

TEST_F(WeaponsTest, AnArcherStartsWithTheBowItsTemplateShows) {
    GameObject* o = nullptr;
    engine.Build([&] { o = &engine.Instantiate(Archer(), Vec3(0, 0, 5), IdentityRotation()); });
    engine.StepFrames(1);
    auto& rack = *o->GetComponent<SwitchableDamageSource>();
    EXPECT_EQ(rack.WeaponIndex(), 1);
    EXPECT_TRUE(rack.bow->activeSelf());
    EXPECT_FLOAT_EQ(o->GetComponent<WarriorBehaviour>()->attackRange, 20.0f);
    // The character deals its blows through the rack, not through the first source on the object.
    EXPECT_EQ(o->GetComponent<Character>()->DamageSource(), &rack);
}
