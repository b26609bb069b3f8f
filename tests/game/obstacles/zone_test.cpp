// Equipment zones: arming once, who may use a zone up, removal, and the reset zone.

#include "game/combat/CharactersGroup.h"
#include "game/combat/Health.h"
#include "game/obstacles/CharacterTrigger.h"
#include "game/obstacles/EquipmentZone.h"
#include "obstacle_fixture.h"
#include "platform/animation/particles.h"

#include <type_traits>

using namespace phx;
using phx::test::LevelOptions;
using phx::test::ObstacleFixture;

namespace {

// A zone that counts how often it arms, in place of the real equipment.
class CountingZone : public EquipmentZone {
public:
    int arms = 0;
    // Public way in to Equip, so a test can hand over a character directly, without a trigger
    // volume or a wired call.
    void Enter(Character& c) { Equip(c); }

protected:
    void Arm(CharactersGroup&) override { ++arms; }
};

class ZoneTest : public ObstacleFixture {
protected:
    // Builds a zone of kind Z across the track and returns it. With a null operation nothing is
    // wired to the trigger and type goes unread; the test then feeds the zone itself.
    template <class Z>
    Z& Zone(float z, const char* operation, const char* type) {
        Z* zone = nullptr;
        engine.Build([&] {
            GameObject& o = engine.CreateObject("Zone");
            o.SetLayer(GameLayers::Obstacle);
            o.SetPosition(Vec3(0, 0.5f, z));
            auto& box = o.AddComponent<BoxCollider>();
            box.isTrigger = true;
            // Two units deep along the track: a zone at z = 10 reaches from 9 to 11.
            box.size = Vec3(14, 1, 2);
            auto& trigger = o.AddComponent<CharacterTrigger>();
            zone = &o.AddComponent<Z>();
            // A kind not derived from EquipmentZone drops this branch at compile time, so it needs
            // no Model or Part member.
            if constexpr (std::is_base_of_v<EquipmentZone, Z>) {
                zone->Model = engine.CreateObject("Model", &o);
                auto& burst = o.AddComponent<ParticleEffect>();
                // Off at the start, so a burst seen playing later was started by the zone.
                burst.playOnAwake = false;
                zone->Part = burst;
            }
            // AddCall takes the type name before the operation, the reverse of this builder's own
            // parameters.
            if (operation) trigger.OnCharacterEnter.AddCall(o, type, operation, std::nullopt, "test zone");
        });
        return *zone;
    }
    // Only builds the level and sets the speed; the crowd gets its start signal from Run. At 5
    // units/s and 0.02 s a frame, 50 steps cover about 5 units.
    void RunThrough(int soldiers) {
        BuildCrowdLevel(LevelOptions{.length = 60.0f, .startingAmount = soldiers});
        crowd->movementSpeed = 5.0f;
    }
};

TEST_F(ZoneTest, ACrowdEnteringInOneStepArmsItsGroupOnce) {
    RunThrough(12);
    CountingZone& zone = Zone<CountingZone>(10.0f, nullptr, nullptr);
    // The zone may be gone while soldiers are still entering, so the listener goes through this
    // handle and copies the count out. The checks at the end then never touch the zone itself.
    const Ref<CountingZone> ref = zone;
    int entries = 0, arms = 0;
    zone.GetComponent<CharacterTrigger>()->OnCharacterEnter.AddListener([&](Character& c) {
        ++entries;
        if (CountingZone* z = ref.get()) {
            z->Enter(c);
            arms = z->arms;
        }
    });
    Run();
    Steps(150);
    EXPECT_GT(entries, 6);  // a dozen soldiers walked in, several in the same step
    EXPECT_EQ(arms, 1);
}

TEST_F(ZoneTest, ShieldsForTheWholeCrowdAndTheZoneShrinksAwayAndGoes) {
    RunThrough(6);
    ShieldZone& zone = Zone<ShieldZone>(10.0f, "EquipShields", "ShieldZone");
    // Handles taken while both objects exist; they turn false once the object is destroyed, when
    // the plain reference may no longer be used.
    const ObjectRef zoneObject = zone.gameObject();
    const ObjectRef model = zone.Model;
    Run();
    while (!zone.ZoneUsed && engine.clock().time < 5.0) Steps(1);
    // The loop also ends at 5 s on the clock, so this stops the test if nobody reached the zone.
    ASSERT_TRUE(zone.ZoneUsed);
    EXPECT_TRUE(zone.Part->isPlaying());
    // Checked in the frame the zone was first used: one soldier's entry has to shield the whole
    // crowd, including those still behind.
    for (const auto& c : spawner->SpawnedCharacters()) EXPECT_TRUE(c->GetHealth()->IsShielded());
    engine.StepSeconds(0.3);
    EXPECT_TRUE(zoneObject);
    EXPECT_GT(model->localScale().x, 1.0f);  // the in-back ease swells first, then collapses
    engine.StepSeconds(0.4);
    EXPECT_FALSE(zoneObject);
}

TEST_F(ZoneTest, ACharacterWithoutAGroupOrDyingLeavesTheZoneForTheNext) {
    BuildLevel(LevelOptions{.crowd = false});
    // Far from the soldiers near z = 0 and with no call wired, so only the Enter calls below reach
    // it.
    CountingZone& zone = Zone<CountingZone>(30.0f, nullptr, nullptr);
    GameObject& loose = engine.Instantiate(BlueSoldier(), Vec3(0, 0, 0), IdentityRotation());
    GameObject& dying = engine.Instantiate(BlueSoldier(), Vec3(2, 0, 0), IdentityRotation());
    GameObject& member = engine.Instantiate(BlueSoldier(), Vec3(4, 0, 0), IdentityRotation());
    CharactersGroup* group = nullptr;
    engine.Build([&] { group = &engine.CreateObject("Group").AddComponent<CharactersGroup>(); });
    // The dying soldier gets a group too, leaving its death as the only reason to be turned away.
    dying.GetComponent<Character>()->assignedGroup = group;
    member.GetComponent<Character>()->assignedGroup = group;
    engine.StepFrames(1);
    dying.GetComponent<Character>()->OnCharacterDead();
    zone.Enter(*loose.GetComponent<Character>());
    zone.Enter(*dying.GetComponent<Character>());
    EXPECT_FALSE(zone.ZoneUsed);
    zone.Enter(*member.GetComponent<Character>());
    EXPECT_TRUE(zone.ZoneUsed);
    EXPECT_EQ(zone.arms, 1);
}

TEST_F(ZoneTest, ARemovedZoneArmsNobodyAndEachKindLeavesItsOwnWay) {
    RunThrough(4);
    HammerZone& hammers = Zone<HammerZone>(10.0f, "EquipHammers", "HammerZone");
    SpearZone& spears = Zone<SpearZone>(20.0f, "EquipSpears", "SpearZone");
    ObjectRef hammerObject = hammers.gameObject(), spearObject = spears.gameObject();
    hammers.DestroyZone(0.2f);
    spears.DestroyZone(0.2f);
    // Holds at once, before any frame has run.
    EXPECT_TRUE(hammers.ZoneUsed);
    engine.StepSeconds(0.3);
    // The hammer zone is switched off, the spear zone gone.
    ASSERT_TRUE(hammerObject);
    EXPECT_FALSE(hammerObject->activeSelf());
    EXPECT_FALSE(spearObject);
    Run();
    // 250 steps of 0.02 s at 5 units/s make about 25 units, beyond the spear zone's far edge at
    // 21.
    Steps(250);  // through where both stood
    for (const auto& c : spawner->SpawnedCharacters()) EXPECT_FALSE(c->GetHealth()->IsShielded());
    EXPECT_FALSE(hammers.Part->isEmitting());
}

TEST_F(ZoneTest, TheResetZoneTakesEquipmentAwayOnceAndStays) {
    RunThrough(5);
    ResetZone& reset = Zone<ResetZone>(10.0f, "ResetEquipement", "ResetZone");
    Run();
    // Must follow Run, whose first frame spawns the crowd, and come before the soldiers reach the
    // zone at z = 9.
    spawner->group()->EquipShields(true);
    Steps(150);
    EXPECT_TRUE(reset.ZoneUsed);
    for (const auto& c : spawner->SpawnedCharacters()) EXPECT_FALSE(c->GetHealth()->IsShielded());
    // Once used, it leaves later equipment alone and stays in place.
    spawner->group()->EquipShields(true);
    // Called by hand, as the crowd has already passed the volume.
    reset.ResetEquipement(*spawner->SpawnedCharacters()[0]);
    EXPECT_TRUE(spawner->SpawnedCharacters()[0]->GetHealth()->IsShielded());
    EXPECT_TRUE(reset.gameObject().activeSelf());
}

}  // namespace
