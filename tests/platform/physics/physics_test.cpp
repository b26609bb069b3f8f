// The physics service: trigger entries, bodies, layers and queries, stepped through the engine's frame.

#include "platform/core/engine.h"
#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

using namespace phx;

namespace {

using Strings = std::vector<std::string>;

// Records every trigger entry its object hears, as the entering collider's object name.
class EntryLog : public Component {
public:
    // The name is copied before the callback runs, so the log still holds the entry if the
    // callback switches a collider off. A test that never sets onEnter leaves it empty, which the
    // check skips.
    void OnTriggerEnter(Collider& other) override {
        entered.push_back(other.gameObject().name());
        if (onEnter) onEnter(other);
    }
    Strings entered;
    std::function<void(Collider&)> onEnter;
};

// An engine with one physics step per frame and helpers that build objects as content does: the
// components' fields are set before their creation moments.
struct Stage {
    // The members below are built before this body runs, so the engine exists here. A frame of
    // 0.02 seconds makes step counts readable as time: Step(50) is one second, Step(100) two.
    Stage() { engine.SetHeadlessFrameTime(0.02f); }

    void Step(int steps = 1) { engine.StepFrames(steps); }

    // The position is in world space even with a parent, since SetPosition is called after the
    // object is attached. The fill callback runs inside Build, before Spawn returns, so callers
    // may capture their own arguments by reference. The returned reference belongs to the engine
    // and ends with the object's destruction.
    GameObject& Spawn(std::string name, Vec3 position, const std::function<void(GameObject&)>& fill,
                      GameObject* parent = nullptr) {
        GameObject* o = nullptr;
        engine.Build([&] {
            o = &engine.CreateObject(std::move(name), parent);
            o->SetPosition(position);
            fill(*o);
        });
        return *o;
    }

    // No rigid body is added, so the box is static: it hears only colliders that have a body
    // themselves or through a parent. The log sits on the collider's own object, where Entries()
    // looks for it.
    GameObject& TriggerBox(std::string name, Vec3 position, Vec3 size) {
        return Spawn(std::move(name), position, [&](GameObject& o) {
            auto& box = o.AddComponent<BoxCollider>();
            box.size = size;
            box.isTrigger = true;
            o.AddComponent<EntryLog>();
        });
    }

    // A soldier: a capsule (radius 0.5, height 2) on a kinematic body.
    GameObject& Soldier(std::string name, Vec3 position, int layer = 0) {
        // The capsule keeps its default size. Placed at y = 1 it spans y = 0 to 2, so it stands
        // exactly on a floor whose top is at 0.
        return Spawn(std::move(name), position, [&](GameObject& o) {
            o.SetLayer(layer);
            o.AddComponent<CapsuleCollider>();
            o.AddComponent<RigidBody>().isKinematic = true;
        });
    }

    // The size is the full extent, unlike the half extents OverlapBox takes. A floor of height 1
    // placed at y = -0.5 therefore has its top at y = 0, which several tests rely on.
    GameObject& StaticBox(std::string name, Vec3 position, Vec3 size, int layer = 0) {
        return Spawn(std::move(name), position, [&](GameObject& o) {
            o.SetLayer(layer);
            o.AddComponent<BoxCollider>().size = size;
        });
    }

    GameObject& StaticSphere(std::string name, Vec3 position, float radius, int layer = 0) {
        return Spawn(std::move(name), position, [&](GameObject& o) {
            o.SetLayer(layer);
            o.AddComponent<SphereCollider>().radius = radius;
        });
    }

    // The order of these two members matters: physics is a reference obtained from the engine, so
    // the engine must be declared, and thereby constructed, first.
    Engine engine;
    Physics& physics = Physics::Of(engine);
};

// Returns the live list, not a copy, so a test can clear it between steps and must copy it to keep
// a snapshot. The object must carry an EntryLog, because the pointer is dereferenced unchecked.
Strings& Entries(GameObject& trigger) { return trigger.GetComponent<EntryLog>()->entered; }

// Keeps the order of the colliders, so tests can compare it with creation order. Null entries are
// not allowed: a caller with a fixed array must cut it to the returned count first.
Strings Names(std::span<Collider* const> colliders) {
    Strings names;
    for (Collider* c : colliders) names.push_back(c->gameObject().name());
    return names;
}

// Takes its argument by value, so sorting leaves the caller's list, often a live entry log, in its
// original order.
Strings Sorted(Strings s) {
    std::sort(s.begin(), s.end());
    return s;
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own engine, an
// empty world and the default layer table. Deriving from Stage lets the tests call Spawn, Step and
// the rest directly.
class PhysicsTest : public ::testing::Test, public Stage {};

// ---------------------------------------------------------------------------------------------
// Trigger entries

TEST_F(PhysicsTest, KinematicCapsuleMovedThroughABoxTriggerIsReportedOnce) {
    // The gate covers z from -0.25 to 0.25 and the capsule has radius 0.5, so they overlap while
    // the soldier's z is between about -0.75 and 0.75. At 0.1 a step that is some 15 steps of
    // contact, which must give one entry.
    GameObject& gate = TriggerBox("gate", {0, 1, 0}, {4, 2, 0.5f});
    // A switched-off component of the trigger's object hears the entry as well.
    auto& quiet = gate.AddComponent<EntryLog>();
    quiet.SetEnabled(false);
    GameObject& soldier = Soldier("soldier", {0, 1, -5});
    for (int i = 0; i <= 100; ++i) {
        soldier.SetPosition({0, 1, -5 + 0.1f * static_cast<float>(i)});
        Step();
    }
    EXPECT_EQ(Entries(gate), Strings{"soldier"});
    EXPECT_EQ(quiet.entered, Strings{"soldier"});
    EXPECT_EQ(soldier.GetComponent<CapsuleCollider>()->attachedRigidbody(), soldier.GetComponent<RigidBody>());
}

TEST_F(PhysicsTest, ATriggerOnAKinematicBodyMovedOverStaticCollidersReportsThem) {
    // The roles are reversed here: the static post has no log, and the moving anchor carries the
    // trigger, the body and the log.
    StaticBox("post", {0, 1, 0}, {0.5f, 2, 0.5f});
    GameObject& anchor = Spawn("anchor", {0, 1, -5}, [](GameObject& o) {
        o.AddComponent<RigidBody>().isKinematic = true;
        o.AddComponent<SphereCollider>().isTrigger = true;
        o.AddComponent<EntryLog>();
    });
    for (int i = 0; i <= 100; ++i) {
        anchor.SetPosition({0, 1, -5 + 0.1f * static_cast<float>(i)});
        Step();
    }
    EXPECT_EQ(Entries(anchor), Strings{"post"});
}

// Ten soldiers made in one order, placed in another, all put inside the gate in the same step.
Strings TenEnterInOneStep() {
    // A local stage gives each call a fresh engine, so repeated calls share nothing and their
    // results can be compared as independent runs.
    Stage s;
    GameObject& gate = s.TriggerBox("gate", {0, 1, 0}, {20, 2, 2});
    std::vector<GameObject*> soldiers;
    for (int i = 0; i < 10; ++i) soldiers.push_back(&s.Soldier("s" + std::to_string(i), {0, 1, -10.0f - i}));
    s.Step();
    // A permutation of 0 to 9 that separates position from creation order. s0 gets x = -9 + 2 * 7
    // = 5, while s3 stands leftmost at x = -9. All places lie within the gate's x range of -10 to
    // 10, two units apart, so neighbouring capsules do not touch.
    const int place[10] = {7, 2, 9, 0, 5, 3, 8, 1, 6, 4};
    for (int i = 0; i < 10; ++i) soldiers[i]->SetPosition({-9.0f + 2.0f * place[i], 1, 0});
    s.Step();
    // This must be a copy: Entries returns the live list, and comparing it with itself after five
    // more steps would prove nothing.
    Strings got = Entries(gate);
    s.Step(5);  // they stay inside: nothing more
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so does not
    // compile in a function that returns Strings.
    EXPECT_EQ(Entries(gate).size(), got.size());
    return got;
}

TEST(PhysicsOrder, TenCapsulesEnteringInOneStepAreReportedInCreationOrderOnEveryRun) {
    Strings expected;
    for (int i = 0; i < 10; ++i) expected.push_back("s" + std::to_string(i));
    Strings first = TenEnterInOneStep();
    EXPECT_EQ(first, expected);
    // Repeats with new engines, whose objects may lie at other addresses. An order that came from
    // pointers or from the broadphase could differ between runs.
    for (int run = 0; run < 3; ++run) EXPECT_EQ(TenEnterInOneStep(), first);
}

// One way to take a soldier out of the simulation and bring it back. set is called with false
// first and then with true; stepWhileOff tells whether a physics step runs between the two calls.
struct ComeBackCase {
    const char* name;
    std::function<void(GameObject& soldier, bool on)> set;
    bool stepWhileOff;
};

class PhysicsComeBack : public ::testing::TestWithParam<ComeBackCase> {};

// The soldier stands still in the zone throughout, so a second entry can come only from the
// switching. Without a step in between, the overlap is present at both neighbouring steps;
// comparing the overlaps of one step with the next would miss the change, so the switch itself
// must end the old overlap.
TEST_P(PhysicsComeBack, AColliderSwitchedOffAndOnInsideATriggerEntersAgain) {
    Stage s;
    GameObject& zone = s.TriggerBox("zone", {0, 1, 0}, {4, 4, 4});
    GameObject& soldier = s.Soldier("soldier", {0, 1, 0});
    s.Step();
    ASSERT_EQ(Entries(zone), Strings{"soldier"});
    GetParam().set(soldier, false);
    if (GetParam().stepWhileOff) {
        s.Step();
        EXPECT_EQ(Entries(zone).size(), 1u) << "an absent collider enters nothing";
    }
    GetParam().set(soldier, true);
    s.Step();
    // The parentheses around Strings{...} are needed: the preprocessor does not treat braces as
    // grouping, so the comma inside would otherwise split the macro's argument.
    EXPECT_EQ(Entries(zone), (Strings{"soldier", "soldier"}));
    s.Step(3);
    EXPECT_EQ(Entries(zone).size(), 2u);
}

// In the last case the collider stays switched on and only its body goes. The capsule is then
// static, like the zone, and two static colliders make no overlap; the body's return makes the
// pair count anew. The names become parts of test names, so they must hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Ways, PhysicsComeBack,
    ::testing::Values(ComeBackCase{"ColliderSwitched",
                                   [](GameObject& o, bool on) { o.GetComponent<Collider>()->SetEnabled(on); }, true},
                      ComeBackCase{"ColliderSwitchedBetweenSteps",
                                   [](GameObject& o, bool on) { o.GetComponent<Collider>()->SetEnabled(on); }, false},
                      ComeBackCase{"ObjectDeactivated", [](GameObject& o, bool on) { o.SetActive(on); }, true},
                      ComeBackCase{"BodySwitchedLeavesAStaticPair",
                                   [](GameObject& o, bool on) { o.GetComponent<RigidBody>()->SetEnabled(on); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ATriggerSwitchedOffAndOnReportsWhatIsInsideAgain) {
    GameObject& zone = TriggerBox("zone", {0, 1, 0}, {4, 4, 4});
    Soldier("a", {-1, 1, 0});
    Soldier("b", {1, 1, 0});
    Step();
    zone.GetComponent<Collider>()->SetEnabled(false);
    // This step runs while the zone is off, and the next one must find both soldiers as new. They
    // are reported in creation order the second time as well.
    Step();
    zone.GetComponent<Collider>()->SetEnabled(true);
    Step();
    EXPECT_EQ(Entries(zone), (Strings{"a", "b", "a", "b"}));
}

TEST_F(PhysicsTest, ADestroyedColliderStopsOverlappingAndANewOneEnters) {
    GameObject& zone = TriggerBox("zone", {0, 1, 0}, {4, 4, 4});
    GameObject& first = Soldier("first", {0, 1, 0});
    Step();
    engine.Destroy(first);
    // Destroy takes effect at the end of a frame, so this step is what removes the first soldier
    // before the second is made in the same place.
    Step();
    Soldier("second", {0, 1, 0});
    Step();
    EXPECT_EQ(Entries(zone), (Strings{"first", "second"}));
    // Only the second soldier still counts; an overlap kept for the destroyed one would make this
    // 2.
    EXPECT_EQ(physics.stats().triggerOverlaps, 1);
}

TEST_F(PhysicsTest, ManyCollidersLeavingATriggerInOneFrameAreForgottenEvenWhenNewOnesTakeTheirPlace) {
    GameObject& zone = TriggerBox("zone", {0, 1, 0}, {8, 4, 8});
    std::vector<GameObject*> first;
    // Thirty soldiers at x from -3 to 2.8 all lie within the zone's x range of -4 to 4. They
    // overlap one another heavily, which is harmless because kinematic bodies do not push each
    // other.
    for (int i = 0; i < 30; ++i) first.push_back(&Soldier("old", {-3.0f + 0.2f * i, 1, 0}));
    Step();
    ASSERT_EQ(Entries(zone).size(), 30u);
    // Larger than any count expected below, so the array's length never limits a result.
    std::array<Collider*, 64> inside{};
    const Collider& trigger = *zone.GetComponent<BoxCollider>();
    // Half switched off, half destroyed: all out at once, before any step.
    for (int i = 0; i < 15; ++i) first[static_cast<std::size_t>(i)]->GetComponent<Collider>()->SetEnabled(false);
    // No step has run since the switching, so the count drops only if switching a collider off
    // removes it from the trigger's contents directly.
    EXPECT_EQ(physics.TriggerContents(trigger, inside), 15);
    for (int i = 15; i < 30; ++i) engine.Destroy(*first[static_cast<std::size_t>(i)]);
    engine.SetTimeScale(0.0f);  // a frame without a physics step: destruction at its end
    engine.StepFrames(1);
    engine.SetTimeScale(1.0f);
    // The frame before had no physics step, so the contents must have been emptied by the removal
    // of the colliders and not by a new overlap search.
    EXPECT_EQ(physics.TriggerContents(trigger, inside), 0);
    EXPECT_EQ(physics.stats().triggerOverlaps, 0);
    // New colliders (the freed memory is likely theirs) and the switched-off ones back: all enter.
    for (int i = 0; i < 15; ++i) Soldier("new", {-3.0f + 0.2f * i, 1, 1});
    for (int i = 0; i < 5; ++i) first[static_cast<std::size_t>(i)]->GetComponent<Collider>()->SetEnabled(true);
    // Drops the 30 entries from the first step, so the comparison below covers only the entries of
    // the next one.
    Entries(zone).clear();
    Step();
    // Round parentheses select the constructor that repeats a value: five times "old", then
    // fifteen times "new". Together they are the 20 colliders counted below.
    Strings expected(5, "old");
    expected.insert(expected.end(), 15, "new");
    EXPECT_EQ(Sorted(Entries(zone)), Sorted(expected));
    EXPECT_EQ(physics.TriggerContents(trigger, inside), 20);
}

TEST_F(PhysicsTest, OverlapIsOfShapesNotOfBoundingBoxes) {
    // A box turned 45 degrees: its bounding box reaches far beyond its faces.
    GameObject& zone = Spawn("zone", {0, 0, 0}, [](GameObject& o) {
        // A square of side 2 turned by 45 degrees has its corners at about 1.41 on the x and z
        // axes, and its inside is where |x| + |z| is below 1.41. The ball at (1.1, 1.1) is about
        // 0.56 from the nearest face, more than its radius of 0.2. At (0.6, 0.6) the sum is 1.2,
        // so its centre is inside.
        o.SetRotation(AngleAxis(45.0f, kVec3Up));
        auto& b = o.AddComponent<BoxCollider>();
        b.size = {2, 2, 2};
        b.isTrigger = true;
        o.AddComponent<EntryLog>();
    });
    GameObject& ball = Spawn("ball", {1.1f, 0, 1.1f}, [](GameObject& o) {
        o.AddComponent<SphereCollider>().radius = 0.2f;
        o.AddComponent<RigidBody>().isKinematic = true;
    });
    Step(3);
    EXPECT_TRUE(Entries(zone).empty()) << "inside the bounding box, outside the box";
    ball.SetPosition({0.6f, 0, 0.6f});
    Step();
    EXPECT_EQ(Entries(zone), Strings{"ball"});
}

TEST_F(PhysicsTest, PairsOfStaticCollidersAreNeverReported) {
    // All three colliders overlap from the start, and none has a body, so neither the trigger with
    // the solid box nor the trigger with the other trigger may be reported.
    GameObject& zone = TriggerBox("zone", {0, 1, 0}, {4, 4, 4});
    GameObject& rock = StaticBox("rock", {0, 1, 0}, {1, 1, 1});
    GameObject& other = TriggerBox("other zone", {1, 1, 0}, {4, 4, 4});
    Step(2);
    rock.SetPosition({0.5f, 1, 0});  // moving a static collider does not give it a body
    Step(2);
    EXPECT_TRUE(Entries(zone).empty());
    EXPECT_TRUE(Entries(other).empty());
}

TEST_F(PhysicsTest, TriggersSeeTriggersWhenOneSideHasABody) {
    GameObject& gate = TriggerBox("gate", {0, 1, 0}, {4, 2, 0.5f});
    GameObject& anchor = Spawn("anchor", {0, 1, -3}, [](GameObject& o) {
        o.AddComponent<RigidBody>().isKinematic = true;
        o.AddComponent<SphereCollider>().isTrigger = true;
        o.AddComponent<EntryLog>();
    });
    Step();
    anchor.SetPosition({0, 1, 0});
    Step();
    // One overlap gives two entries here, since both sides are triggers and each object has a log.
    // The anchor's kinematic body is enough for the pair to count.
    EXPECT_EQ(Entries(gate), Strings{"anchor"});
    EXPECT_EQ(Entries(anchor), Strings{"gate"});
}

TEST_F(PhysicsTest, CollidersOfOneBodyNeverSeeEachOther) {
    // The anchor's own trigger and a soldier collider under it belong to one body.
    GameObject& anchor = Spawn("anchor", {0, 1, 0}, [](GameObject& o) {
        o.AddComponent<RigidBody>().isKinematic = true;
        auto& s = o.AddComponent<SphereCollider>();
        s.radius = 3.0f;
        s.isTrigger = true;
        o.AddComponent<EntryLog>();
    });
    // The part has no body of its own. Being a child of the anchor, its collider attaches to the
    // anchor's body, which puts it on the same side as the anchor's trigger.
    GameObject& part = Spawn(
        "part", {0, 1, 0}, [](GameObject& o) { o.AddComponent<BoxCollider>(); }, &anchor);
    Step(2);
    EXPECT_TRUE(Entries(anchor).empty());
    EXPECT_EQ(part.GetComponent<Collider>()->attachedRigidbody(), anchor.GetComponent<RigidBody>());
    // A static trigger sees the part: it has a body through its parent.
    GameObject& zone = TriggerBox("zone", {5, 1, 0}, {1, 1, 1});
    // Only the part moves, while the anchor stays at x = 0. Its trigger of radius 3 ends at x = 3
    // and the zone begins at 4.5, so the zone can hear nothing but the part.
    part.SetPosition({5, 1, 0});
    Step();
    EXPECT_EQ(Entries(zone), Strings{"part"});
}

TEST_F(PhysicsTest, ADynamicBodyFallingThroughATriggerIsReportedOnce) {
    // The stone reaches this zone at about 9.9 units a second, or 0.2 a step. The zone is 1 thick
    // and the stone 0.5 wide, so they overlap for several steps, yet one entry is expected.
    GameObject& zone = TriggerBox("zone", {0, -5, 0}, {4, 1, 4});
    Spawn("stone", {0, 0, 0}, [](GameObject& o) {
        o.AddComponent<SphereCollider>().radius = 0.25f;
        o.AddComponent<RigidBody>();
    });
    Step(100);  // two seconds: about 20 units of fall
    EXPECT_EQ(Entries(zone), Strings{"stone"});
}

TEST_F(PhysicsTest, EntriesAreDeliveredOnlyWhileBothCollidersAreInTheWorld) {
    GameObject& gate = TriggerBox("gate", {0, 1, 0}, {10, 2, 2});
    // The first entry switches the gate off: the other entries of that step are dropped.
    gate.GetComponent<EntryLog>()->onEnter = [&](Collider&) { gate.GetComponent<Collider>()->SetEnabled(false); };
    std::vector<GameObject*> soldiers;
    for (int i = 0; i < 3; ++i) soldiers.push_back(&Soldier("s" + std::to_string(i), {-3.0f + 3.0f * i, 1, -5}));
    Step();
    // Keeps each soldier's own x of -3, 0 or 3, all within the gate, so the three enter together.
    for (GameObject* o : soldiers) o->SetPosition({o->position().x, 1, 0});
    Step();
    EXPECT_EQ(Entries(gate), Strings{"s0"});
}

TEST_F(PhysicsTest, TheLayerTableDecidesWhichLayersMeet) {
    // The pair is set as (3, 4) and read back as (4, 3), since the table must be symmetric. Layers
    // not named here keep meeting, including layer 3 with itself.
    physics.SetLayerCollision(3, 4, false);
    EXPECT_FALSE(physics.GetLayerCollision(4, 3));
    EXPECT_TRUE(physics.GetLayerCollision(3, 3));
    GameObject& zone = Spawn("zone", {0, 1, 0}, [](GameObject& o) {
        o.SetLayer(3);
        auto& b = o.AddComponent<BoxCollider>();
        b.size = {4, 4, 4};
        b.isTrigger = true;
        o.AddComponent<EntryLog>();
    });
    Soldier("ghost", {0, 1, 0}, 4);
    Soldier("soldier", {1, 1, 0}, 5);
    Step();
    EXPECT_EQ(Entries(zone), Strings{"soldier"});
    // The table changes at run time; what overlaps now starts to.
    physics.SetLayerCollision(3, 4, true);
    // The ghost has not moved since the last step. It enters because the table is applied anew at
    // each step; the soldier, already inside, is not reported again.
    Step();
    EXPECT_EQ(Entries(zone), (Strings{"soldier", "ghost"}));
}

TEST_F(PhysicsTest, ADynamicBodyFallsThroughAFloorWhoseLayerItDoesNotMeet) {
    physics.SetLayerCollision(0, 6, false);
    StaticBox("floor", {0, -0.5f, 0}, {20, 1, 20}, 6);
    GameObject& stone = Spawn("stone", {0, 1, 0}, [](GameObject& o) {
        o.AddComponent<SphereCollider>().radius = 0.5f;
        o.AddComponent<RigidBody>();
    });
    // One second of free fall is about 4.9 units, from y = 1 to about -3.9. Had the floor stopped
    // it, the stone would rest at y = 0.5.
    Step(50);
    EXPECT_LT(stone.position().y, -2.0f);
}

// ---------------------------------------------------------------------------------------------
// Rigid bodies

TEST_F(PhysicsTest, ADynamicBodyPushedSidewaysAndUpFallsBackAndComesToRestOnTheFloor) {
    StaticBox("floor", {0, -0.5f, 0}, {40, 1, 40});
    GameObject& soldier = Soldier("soldier", {0, 1, 0});
    Step(2);
    // The body starts out kinematic and is turned into a dynamic one while it is in the world. The
    // settings that follow must all be made before the next step, which is the first to simulate
    // it.
    auto& body = *soldier.GetComponent<RigidBody>();
    // As a trap pushes a soldier: a free body under gravity, upright, one force at a world point.
    body.SetKinematic(false);
    body.SetUseGravity(true);
    body.SetFreezeRotation(true, true, true);
    body.mass = 1.0f;
    const float step = engine.clock().fixedDeltaTime;
    // A force acts for one step, so the velocity gained is force * step / mass. Dividing by the
    // step cancels it out at mass 1. The point of attack is 0.5 above the centre and would tip the
    // soldier over if its rotation were not frozen.
    const Vec3 force = Vec3(3.0f, 6.0f, 0.0f) / step;  // a velocity change of (3, 6, 0)
    body.AddForceAtPosition(force, soldier.position() + Vec3(0, 0.5f, 0));
    Step();
    EXPECT_NEAR(body.velocity().x, 3.0f, 1e-3f);
    // Gravity acts in the same step as the force: with a step of 0.02 the upward speed is 6 -
    // 0.196, about 5.8.
    EXPECT_NEAR(body.velocity().y, 6.0f - 9.81f * step, 1e-3f);
    float highest = 0.0f;
    // Rising at 6 units a second takes about 0.61 seconds, or 31 steps, and gains about 1.8 units.
    // Forty steps therefore include the top, near y = 2.8.
    for (int i = 0; i < 40; ++i) {
        Step();
        highest = std::max(highest, soldier.position().y);
    }
    EXPECT_GT(highest, 2.0f) << "it flew up";
    Step(200);
    EXPECT_NEAR(soldier.position().y, 1.0f, 0.05f) << "standing on the floor";
    EXPECT_GT(soldier.position().x, 1.0f) << "moved sideways";
    EXPECT_LT(glm::length(body.velocity()), 0.05f) << "at rest";
    EXPECT_NEAR(glm::dot(soldier.up(), kVec3Up), 1.0f, 1e-4f) << "upright: rotation frozen";
    // Speed below a limit could still hide a slow drift, so the position is compared again after
    // 20 more steps.
    const Vec3 rest = soldier.position();
    Step(20);
    EXPECT_LT(glm::length(soldier.position() - rest), 1e-3f);
}

struct ForceCase {
    const char* name;
    ForceMode mode;
    // The expected velocity, worked out without the physics service. For f.x = 40, mass 4 and a
    // step of 0.02 it gives 0.2 for Force, 0.8 for Acceleration, 10 for Impulse and 40 for
    // VelocityChange, so the four modes cannot be mistaken for one another.
    Vec3 velocityFor(Vec3 f, float mass, float step) const {
        switch (mode) {
        case ForceMode::Force:
            return f * step / mass;
        case ForceMode::Acceleration:
            return f * step;
        case ForceMode::Impulse:
            return f / mass;
        case ForceMode::VelocityChange:
            return f;
        }
        return {};
    }
};

class PhysicsForce : public ::testing::TestWithParam<ForceCase> {};

TEST_P(PhysicsForce, AForceChangesTheVelocityAtTheNextStep) {
    Stage s;
    GameObject& o = s.Spawn("crate", {0, 10, 0}, [](GameObject& g) {
        g.AddComponent<BoxCollider>();
        auto& b = g.AddComponent<RigidBody>();
        b.mass = 4.0f;
        // Without gravity the added force is the only thing that changes the velocity, and nothing
        // is near enough to collide with.
        b.useGravity = false;
    });
    auto& body = *o.GetComponent<RigidBody>();
    const Vec3 f(40.0f, 0.0f, -20.0f);
    body.AddForce(f, GetParam().mode);
    EXPECT_EQ(body.velocity(), Vec3(0.0f)) << "nothing before the step";
    s.Step();
    const Vec3 want = GetParam().velocityFor(f, 4.0f, s.engine.clock().fixedDeltaTime);
    EXPECT_NEAR(body.velocity().x, want.x, 1e-4f);
    EXPECT_NEAR(body.velocity().z, want.z, 1e-4f);
    s.Step();
    // An applied force must be dropped after the step that uses it. If it were kept, the velocity
    // would double here.
    EXPECT_NEAR(body.velocity().x, want.x, 1e-4f) << "once, not every step";
}

INSTANTIATE_TEST_SUITE_P(Modes, PhysicsForce,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force},
                                           ForceCase{"Acceleration", ForceMode::Acceleration},
                                           ForceCase{"Impulse", ForceMode::Impulse},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, AKinematicBodyIgnoresForcesAndFollowsItsObject) {
    GameObject& soldier = Soldier("soldier", {0, 1, 0});
    auto& body = *soldier.GetComponent<RigidBody>();
    body.AddForce({1000, 0, 0});
    Step(5);
    // Exact comparison is intended: the object keeps the position it was given, so not even a
    // rounding difference may appear.
    EXPECT_EQ(soldier.position(), Vec3(0, 1, 0));
    EXPECT_EQ(body.velocity(), Vec3(0.0f));
}

TEST_F(PhysicsTest, MovePositionPlacesTheBodyAtTheNextStep) {
    GameObject& walker = Soldier("walker", {0, 1, 0});
    GameObject& zone = TriggerBox("zone", {10, 1, 0}, {1, 1, 1});
    auto& body = *walker.GetComponent<RigidBody>();
    body.MovePosition({10, 1, 0});
    EXPECT_EQ(walker.position(), Vec3(0, 1, 0)) << "not before the step";
    // The requested position must be applied before the step looks for overlaps. Otherwise the
    // walker would arrive now but enter the zone a step later.
    Step();
    EXPECT_EQ(walker.position(), Vec3(10, 1, 0));
    EXPECT_EQ(Entries(zone), Strings{"walker"}) << "and the step saw it there";
}

TEST_F(PhysicsTest, ADynamicBodyWritesItsPoseBackAndATeleportMovesIt) {
    GameObject& stone = Spawn("stone", {0, 10, 0}, [](GameObject& o) {
        auto& s = o.AddComponent<SphereCollider>();
        s.center = {0, 0.5f, 0};  // the pose written back is the object's, not the shape's
        o.AddComponent<RigidBody>();
    });
    Step(10);
    const float fallen = 10.0f - stone.position().y;
    // Ten steps are 0.2 seconds, about 0.196 units by the formula. Adding gravity step by step
    // gives a little more, about 0.216, which the tolerance allows. Writing back the sphere's
    // centre instead of the object's position would be wrong by 0.5 and fail.
    EXPECT_NEAR(fallen, 0.5f * 9.81f * 0.2f * 0.2f, 0.05f);
    stone.SetPosition({5, 20, 0});
    Step();
    EXPECT_NEAR(stone.position().x, 5.0f, 1e-4f);
    EXPECT_GT(stone.position().y, 19.0f);
    std::array<Collider*, 4> hits{};
    // The sphere's centre is 0.5 above the object, so the query looks there. It shows that the
    // teleport moved the shape in the physics world along with the object.
    EXPECT_EQ(physics.OverlapSphere(stone.position() + Vec3(0, 0.5f, 0), 0.1f, kAllLayers, hits), 1);
}

// ---------------------------------------------------------------------------------------------
// Queries

struct QueryCase {
    const char* name;
    // Runs the query for colliders near the origin and returns what it found.
    std::function<Strings(Physics&, LayerMask)> run;
};

class PhysicsQueryMask : public ::testing::TestWithParam<QueryCase> {};

// Runs the same three spheres through each kind of query, so all of them must treat masks alike.
// Layer 31 checks the highest bit of a 32-bit mask, and the mask 0 must match nothing rather than
// stand for all layers.
TEST_P(PhysicsQueryMask, LayerMasksFilterTheQuery) {
    Stage s;
    // Stacked on the y axis: every query below reaches all three.
    s.StaticSphere("three", {0, 0, 0}, 0.5f, 3);
    s.StaticSphere("five", {0, 0.6f, 0}, 0.5f, 5);
    s.StaticSphere("thirty-one", {0, -0.6f, 0}, 0.5f, 31);
    EXPECT_EQ(Sorted(GetParam().run(s.physics, LayerBit(3))), Strings{"three"});
    EXPECT_EQ(Sorted(GetParam().run(s.physics, LayerBit(5))), Strings{"five"});
    EXPECT_EQ(Sorted(GetParam().run(s.physics, LayerBit(31))), Strings{"thirty-one"});
    EXPECT_TRUE(GetParam().run(s.physics, LayerBit(4) | LayerBit(0)).empty());
    EXPECT_EQ(GetParam().run(s.physics, 0u), Strings{});
}

// Turns a ray cast into the list form of the other queries: one name on a hit, an empty list
// otherwise. The hit is read only after Raycast returned true.
Strings FirstHit(Physics& p, Vec3 origin, Vec3 dir, LayerMask mask) {
    RaycastHit hit;
    if (!p.Raycast(origin, dir, 100.0f, mask, hit)) return {};
    return {hit.collider->gameObject().name()};
}

INSTANTIATE_TEST_SUITE_P(
    Queries, PhysicsQueryMask,
    ::testing::Values(QueryCase{"OverlapSphere",
                                [](Physics& p, LayerMask m) {
                                    return Names(p.OverlapSphere({0, 0, 0}, 2.0f, m));
                                }},
                      QueryCase{"OverlapBox",
                                [](Physics& p, LayerMask m) {
                                    return Names(p.OverlapBox({0, 0, 0}, {2, 2, 2}, AngleAxis(30.0f, kVec3Up), m));
                                }},
                      QueryCase{"SphereSweepUp",
                                [](Physics& p, LayerMask m) {
                                    std::array<Collider*, 8> hits{};
                                    // The sphere starts at y = -5 and travels to y = 5, past all
                                    // three spheres around the origin. Only the first n entries of
                                    // the array are filled, so the span is cut to n to keep Names
                                    // from reading null pointers.
                                    int n = p.SphereSweepUp({0, -5, 0}, 1.0f, 10.0f, m, hits);
                                    return Names(std::span<Collider* const>(hits.data(), static_cast<std::size_t>(n)));
                                }},
                      QueryCase{"Raycast",
                                [](Physics& p, LayerMask m) {
                                    // The ray comes from above and meets "five" first, with its
                                    // top at y = 1.1. When the mask asks for "three", the ray must
                                    // pass through the others, so the mask has to apply before the
                                    // nearest hit is chosen.
                                    return FirstHit(p, {0, 10, 0}, {0, -1, 0}, m);
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, TheUpwardSweepReportsWhatItTouchesAtItsStart) {
    // The sweep below has radius 1 and moves its centre from y = 0 to 4, so it covers y from -1 to
    // 5. "beyond" begins at 5.5, "below" ends at -1.5, and "beside" keeps a gap of 1.5 to the
    // side.
    StaticSphere("at start", {0.5f, 0, 0}, 0.5f);
    StaticSphere("on the way", {0, 3, 0}, 0.5f);
    StaticSphere("beyond", {0, 6, 0}, 0.5f);
    StaticSphere("beside", {3, 2, 0}, 0.5f);
    StaticSphere("below", {0, -2, 0}, 0.5f);
    std::array<Collider*, 8> hits{};
    int n = physics.SphereSweepUp({0, 0, 0}, 1.0f, 4.0f, kAllLayers, hits);
    EXPECT_EQ(Sorted(Names(std::span<Collider* const>(hits.data(), static_cast<std::size_t>(n)))),
              (Strings{"at start", "on the way"}));
    // A result array of one keeps one.
    std::array<Collider*, 1> one{};
    // The return value is the number stored, not the number touched: two colliders qualify but
    // only one fits.
    EXPECT_EQ(physics.SphereSweepUp({0, 0, 0}, 1.0f, 4.0f, kAllLayers, one), 1);
    EXPECT_NE(one[0], nullptr);
    // Another direction sweeps another way.
    n = physics.SphereSweep({0, 2, 0}, 0.4f, {1, 0, 0}, 3.0f, kAllLayers, hits);
    EXPECT_EQ(Names(std::span<Collider* const>(hits.data(), static_cast<std::size_t>(n))), Strings{"beside"});
}

TEST_F(PhysicsTest, QueriesSeeCollidersWhereTheirObjectsAreNow) {
    GameObject& soldier = Soldier("soldier", {0, 1, 0});
    GameObject& crate = StaticBox("crate", {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(physics.OverlapSphere({0, 1, 0}, 0.1f).size(), 1u);
    soldier.SetPosition({20, 1, 0});  // no step in between
    crate.SetPosition({-20, 0, 0});
    // The radius of 0.6 also reaches the top of the crate's old place at y = 0.5, so a stale shape
    // of either object would be found.
    EXPECT_TRUE(physics.OverlapSphere({0, 1, 0}, 0.6f).empty());
    EXPECT_EQ(Names(physics.OverlapSphere({20, 1, 0}, 0.1f)), Strings{"soldier"});
    EXPECT_EQ(Names(physics.OverlapBox({-20, 0, 0}, {0.1f, 0.1f, 0.1f}, IdentityRotation())), Strings{"crate"});
}

TEST_F(PhysicsTest, QueryResultsComeInCreationOrderAndAFixedArrayKeepsTheFirst) {
    // Each sphere is placed to the left of the one before: c0 at x = 0.5, c5 at the query's
    // centre. Sorting by distance or by x would put c5 first, so getting c0, c1 and c2 shows that
    // creation order decides.
    for (int i = 0; i < 6; ++i) StaticSphere("c" + std::to_string(i), {static_cast<float>(5 - i) * 0.1f, 0, 0}, 0.5f);
    std::array<Collider*, 3> three{};
    ASSERT_EQ(physics.OverlapSphere({0, 0, 0}, 1.0f, kAllLayers, three), 3);
    EXPECT_EQ(Names(three), (Strings{"c0", "c1", "c2"}));
    EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 1.0f).size(), 6u);
}

TEST_F(PhysicsTest, QueriesCanLeaveTriggersOut) {
    TriggerBox("zone", {0, 0, 0}, {1, 1, 1});
    StaticBox("crate", {0, 0, 0}, {1, 1, 1});
    // Triggers are included unless the caller asks for them to be ignored.
    EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 0.1f).size(), 2u);
    EXPECT_EQ(Names(physics.OverlapSphere({0, 0, 0}, 0.1f, kAllLayers, QueryTriggers::Ignore)), Strings{"crate"});
}

TEST_F(PhysicsTest, ARayCastReportsPointNormalDistanceAndCollider) {
    StaticBox("floor", {0, -0.5f, 0}, {20, 1, 20});
    StaticSphere("ball", {5, 1, 0}, 1.0f);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({2, 3, 1}, {0, -1, 0}, 10.0f, kAllLayers, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "floor");
    EXPECT_NEAR(hit.point.x, 2.0f, 1e-4f);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    // Onto the ball's side, at 45 degrees.
    const float d = std::sqrt(0.5f);
    // The ball has its centre at (5, 1) and radius 1. A ray at height 1 + 0.707 meets it where x =
    // 5 - 0.707 = 4.293, and the normal there points up and back towards the ray, (-0.707, 0.707).
    ASSERT_TRUE(physics.Raycast({0, 1 + d, 0}, {1, 0, 0}, 10.0f, kAllLayers, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "ball");
    EXPECT_NEAR(hit.point.x, 5.0f - d, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -d, 1e-2f);
    EXPECT_NEAR(hit.normal.y, d, 1e-2f);
    // Too short, or pointing away: no hit.
    EXPECT_FALSE(physics.Raycast({2, 3, 1}, {0, -1, 0}, 2.5f, kAllLayers, hit));
    EXPECT_FALSE(physics.Raycast({2, 3, 1}, {0, 1, 0}, 10.0f, kAllLayers, hit));
}

TEST_F(PhysicsTest, ARayStartingInsideAColliderDoesNotHitIt) {
    StaticBox("ground", {0, -0.5f, 0}, {20, 1, 20});
    // The rock spans y = 0 to 2, so the ray starts inside it. Its underside lies at the same
    // height as the ground's top, so the height alone cannot tell the two apart; the collider's
    // name does.
    StaticBox("rock", {0, 1, 0}, {2, 2, 2});
    RaycastHit hit;
    // As a prop placing itself: from 0.2 above its own position, straight down.
    ASSERT_TRUE(physics.Raycast({0, 1.2f, 0}, {0, -1, 0}, 5.0f, kAllLayers, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "ground");
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
}

TEST_F(PhysicsTest, ColliderSizesScaleWithTheWorldScale) {
    GameObject& parent = Spawn("parent", {0, 0, 0}, [](GameObject& o) { o.SetLocalScale({2, 2, 2}); });
    Spawn(
        "ball", {0, 0, 0},
        [](GameObject& o) {
            o.SetLocalScale({1.5f, 1.5f, 1.5f});
            o.AddComponent<SphereCollider>().radius = 0.5f;  // 0.5 × 3 in the world
        },
        &parent);
    // The world radius is 0.5 * 1.5 * 2 = 1.5, which takes in 1.4 but not 1.6. With the parent's
    // scale back at 1 it becomes 0.75, so 1.4 is outside and 0.7 inside, without a step in
    // between.
    EXPECT_EQ(physics.OverlapSphere({1.4f, 0, 0}, 0.01f).size(), 1u);
    EXPECT_TRUE(physics.OverlapSphere({1.6f, 0, 0}, 0.01f).empty());
    parent.SetLocalScale({1, 1, 1});  // scaled at run time: the shape follows
    EXPECT_TRUE(physics.OverlapSphere({1.4f, 0, 0}, 0.01f).empty());
    EXPECT_EQ(physics.OverlapSphere({0.7f, 0, 0}, 0.01f).size(), 1u);
}

TEST_F(PhysicsTest, CapsulesLieAlongTheirDirectionAndBoxesTurnWithTheirObject) {
    Spawn("log", {0, 0, 0}, [](GameObject& o) {
        auto& c = o.AddComponent<CapsuleCollider>();
        c.direction = 0;  // along x
        c.radius = 0.5f;
        c.height = 6.0f;
    });
    Spawn("plank", {0, 10, 0}, [](GameObject& o) {
        o.SetRotation(AngleAxis(90.0f, kVec3Up));
        o.AddComponent<BoxCollider>().size = {6, 1, 1};  // along x, turned to lie along z
    });
    // The height of 6 includes the round ends, so the log reaches x = 3 and the query at 2.9
    // touches it. The matching query at y = 2.9 would hit a capsule left standing upright.
    EXPECT_EQ(Names(physics.OverlapSphere({2.9f, 0, 0}, 0.05f)), Strings{"log"});
    EXPECT_TRUE(physics.OverlapSphere({0, 2.9f, 0}, 0.05f).empty());
    EXPECT_EQ(Names(physics.OverlapSphere({0, 10, 2.9f}, 0.05f)), Strings{"plank"});
    EXPECT_TRUE(physics.OverlapSphere({2.9f, 10, 0}, 0.05f).empty());
}

TEST_F(PhysicsTest, ManyCollidersOutgrowTheBroadphaseAndStillWork) {
    GameObject& zone = TriggerBox("zone", {-20, 1, 0}, {2, 2, 2});
    // On a diagonal, each new one beyond the others: quick to insert.
    const int n = physics.stats().broadphaseCapacity + 100;
    std::vector<GameObject*> balls;
    engine.Build([&] {
        for (int i = 0; i < n; ++i) {
            GameObject& o = engine.CreateObject("c");
            o.SetPosition(Vec3(1.5f * static_cast<float>(i)));
            o.AddComponent<SphereCollider>();
            balls.push_back(&o);
        }
    });
    GameObject& soldier = Soldier("soldier", {-20, 1, -10});
    Step();
    soldier.SetPosition({-20, 1, 0});
    Step();
    EXPECT_GE(physics.stats().broadphaseCapacity, n + 2);
    // The balls' centres run from 0 to 1.5 * (n - 1) on each axis, and this is half of that. With
    // n = 101 the centre is 75 and the half extent 76, so the box covers -1 to 151: all the balls,
    // but not the zone or the soldier at x = -20.
    const float middle = 0.75f * static_cast<float>(n - 1);
    EXPECT_EQ(physics.OverlapBox(Vec3(middle), Vec3(middle + 1.0f), IdentityRotation()).size(),
              static_cast<std::size_t>(n));
    // Ball 77 sits exactly at this point, and its neighbours are 1.5 away on each axis, out of
    // reach.
    EXPECT_EQ(physics.OverlapSphere(Vec3(1.5f * 77.0f), 0.1f).size(), 1u);
    EXPECT_EQ(Entries(zone), Strings{"soldier"});
    // Gone in the reverse order, each from the top end of the broadphase: quick as well.
    for (auto it = balls.rbegin(); it != balls.rend(); ++it) engine.Destroy(**it);
    Step();
    // The zone and the soldier are all that remains.
    EXPECT_EQ(physics.stats().colliders, 2);
}

// ---------------------------------------------------------------------------------------------
// Kinematic colliders kept out of the broadphase

TEST_F(PhysicsTest, ACrowdOfKinematicCollidersMakesNoPairsAndEachEntersOnce) {
    // Two wide gates and a packed block of soldiers that shuffles every step on its way through both.
    GameObject& near = TriggerBox("near", {0, 1, 0}, {30, 2, 1});
    GameObject& far = TriggerBox("far", {0, 1, 40}, {30, 2, 1});
    std::vector<GameObject*> soldiers;
    // Twenty columns one unit apart and ten rows, starting at z from -3 to -12, so no soldier
    // touches the near gate at first. At 0.2 a step, 300 steps carry the last row to about z = 48,
    // past the far gate at 40.
    for (int i = 0; i < 200; ++i)
        soldiers.push_back(&Soldier("s" + std::to_string(i), {static_cast<float>(i % 20) - 10.0f, 1, -3.0f - i / 20}));
    for (int step = 0; step < 300; ++step) {
        for (int i = 0; i < 200; ++i) {
            // Depends on both the step and the soldier, so neighbours sway out of time with each
            // other. With radius 0.5 and one unit between them, their capsules keep overlapping
            // and parting.
            const float wobble = 0.3f * std::sin(0.7f * static_cast<float>(step + 3 * i));
            soldiers[i]->SetPosition({static_cast<float>(i % 20) - 10.0f + wobble, 1,
                                      -3.0f - static_cast<float>(i / 20) + 0.2f * static_cast<float>(step) + wobble});
        }
        Step();
        EXPECT_EQ(physics.stats().pairs, 0) << "soldiers never pair with each other nor with the gates";
    }
    Strings all;
    for (int i = 0; i < 200; ++i) all.push_back("s" + std::to_string(i));
    // Comparing whole sorted lists also catches repeats: a soldier reported twice would make the
    // log longer than the list of names.
    EXPECT_EQ(Sorted(Entries(near)), Sorted(all));
    EXPECT_EQ(Sorted(Entries(far)), Sorted(all));
    EXPECT_EQ(physics.stats().broadphaseObjects, 2) << "only the gates";
}

TEST_F(PhysicsTest, QueriesSeeKinematicCollidersWithTheirLayersAndShapes) {
    GameObject& soldier = Soldier("soldier", {0, 1, 0}, 8);
    Spawn(
        "arm", {0.9f, 1.2f, 0},
        [](GameObject& o) {
            o.SetLayer(8);
            o.AddComponent<SphereCollider>().radius = 0.2f;
        },
        &soldier);  // a part of the soldier's body on a child object
    StaticBox("crate", {5, 0.5f, 0}, {1, 1, 1});
    EXPECT_EQ(Names(physics.OverlapSphere({0, 1, 0}, 0.1f)), Strings{"soldier"});
    EXPECT_TRUE(physics.OverlapSphere({0, 1, 0}, 0.1f, LayerBit(9)).empty());
    // The point is about 0.75 from the centre of the capsule's upper round end at (0, 1.5, 0).
    // That leaves a gap of 0.25 to the surface, more than the query's radius of 0.1.
    EXPECT_TRUE(physics.OverlapSphere({0.45f, 1.9f, 0.45f}, 0.1f).empty()) << "beside the capsule, inside its bounds";
    EXPECT_EQ(Names(physics.OverlapBox({0.9f, 1.2f, 0}, {0.05f, 0.05f, 0.05f}, IdentityRotation())), Strings{"arm"});
    std::array<Collider*, 4> hits{};
    int n = physics.SphereSweep({-5, 1, 0}, 0.2f, {1, 0, 0}, 20.0f, kAllLayers, hits);
    EXPECT_EQ(Names(std::span<Collider* const>(hits.data(), static_cast<std::size_t>(n))),
              (Strings{"soldier", "arm", "crate"}));
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({-5, 1, 0}, {1, 0, 0}, 20.0f, kAllLayers, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "soldier");
    EXPECT_NEAR(hit.point.x, -0.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    // The ray runs at y = 0.5, below the arm, whose lowest point is y = 1, so after leaving the
    // soldier it meets nothing before the crate.
    ASSERT_TRUE(physics.Raycast({0, 0.5f, 0}, {1, 0, 0}, 20.0f, kAllLayers, hit)) << "from inside the soldier";
    EXPECT_EQ(hit.collider->gameObject().name(), "crate");
    EXPECT_FALSE(physics.Raycast({-5, 1, 0}, {1, 0, 0}, 20.0f, LayerBit(9), hit));
    // Moved far, with no step in between: found there and no longer here.
    soldier.SetPosition({300, 1, -200});
    EXPECT_TRUE(physics.OverlapSphere({0, 1, 0}, 0.6f).empty());
    EXPECT_EQ(Names(physics.OverlapSphere({300, 1, -200}, 0.1f)), Strings{"soldier"});
    ASSERT_TRUE(physics.Raycast({300, 10, -200}, {0, -1, 0}, 20.0f, kAllLayers, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "soldier");
}

TEST_F(PhysicsTest, AKinematicColliderOutsideTheBroadphaseStillMeetsTriggersByTheTable) {
    physics.SetLayerCollision(3, 8, false);
    GameObject& zone = Spawn("zone", {0, 1, 0}, [](GameObject& o) {
        o.SetLayer(3);
        auto& b = o.AddComponent<BoxCollider>();
        b.size = {4, 4, 4};
        b.isTrigger = true;
        o.AddComponent<EntryLog>();
    });
    GameObject& gate = TriggerBox("gate", {0, 1, 0}, {4, 4, 4});
    // The crowd's anchor: a kinematic body with a trigger of its own and a soldier part below it.
    GameObject& anchor = Spawn("anchor", {0, 1, 0}, [](GameObject& o) {
        o.AddComponent<RigidBody>().isKinematic = true;
        o.AddComponent<SphereCollider>().isTrigger = true;
        o.AddComponent<EntryLog>();
    });
    Spawn(
        "ghost", {0, 1, 0},
        [](GameObject& o) {
            o.SetLayer(8);
            o.AddComponent<CapsuleCollider>();
        },
        &anchor);
    Soldier("soldier", {0.8f, 1, 0}, 8);
    Step();
    // The ghost and the soldier are on layer 8, which does not meet the zone's layer 3. The anchor
    // is on layer 0 and enters, although the ghost below it belongs to the same body: the layer is
    // the collider's own object's.
    EXPECT_EQ(Entries(zone), Strings{"anchor"});
    EXPECT_EQ(Entries(gate), (Strings{"anchor", "ghost", "soldier"}));
    EXPECT_EQ(Entries(anchor), (Strings{"zone", "gate", "soldier"})) << "its own part is never reported";
    physics.SetLayerCollision(3, 8, true);
    Step();
    // Only the two colliders that the table kept out are added; the anchor stayed inside and is
    // not repeated.
    EXPECT_EQ(Entries(zone), (Strings{"anchor", "ghost", "soldier"}));
}

TEST_F(PhysicsTest, ADynamicBodyRestsOnAKinematicBodyAndFallsWhenItSlidesAway) {
    GameObject& platform = Spawn("platform", {0, 0, 0}, [](GameObject& o) {
        o.AddComponent<BoxCollider>().size = {4, 1, 4};
        o.AddComponent<RigidBody>().isKinematic = true;
    });
    GameObject& crate = Spawn("crate", {0, 3, 0}, [](GameObject& o) {
        o.AddComponent<BoxCollider>();
        o.AddComponent<RigidBody>().SetFreezeRotation(true, true, true);
    });
    Step(100);
    // The platform's top is at y = 0.5 and the crate's centre is 0.5 above its underside, which
    // gives 1.
    EXPECT_NEAR(crate.position().y, 1.0f, 0.05f) << "resting on the platform";
    // The platform slides away sideways: the crate no longer rests on anything and falls.
    platform.SetPosition({10, 0, 0});
    Step(50);
    EXPECT_LT(crate.position().y, -2.0f);
    EXPECT_EQ(physics.stats().broadphaseObjects, 1) << "the platform left the broadphase once far from the crate";
}

TEST_F(PhysicsTest, AKinematicBodyMovedWhileNothingIsNearMeetsADynamicBodyWhereItIsNow) {
    // Out of the broadphase, its Bullet object is not posed at each move; joining it must bring it there.
    GameObject& platform = Spawn("platform", {0, 0, 0}, [](GameObject& o) {
        o.AddComponent<BoxCollider>().size = {4, 1, 4};
        o.AddComponent<RigidBody>().isKinematic = true;
    });
    Step();
    // glm::angleAxis takes radians, so this turns the platform by about 17 degrees; the AngleAxis
    // used elsewhere here takes degrees.
    platform.SetPose({10, 0, 0}, glm::angleAxis(0.3f, kVec3Up));
    Step();
    // With no static or dynamic collider in the world, the platform has nothing to collide with
    // and stays out of the broadphase. The crate spawned next is what brings it in. A pose left at
    // x = 0 would end at x = 2 and let the crate fall.
    EXPECT_EQ(physics.stats().broadphaseObjects, 0);
    GameObject& crate = Spawn("crate", {10, 3, 0}, [](GameObject& o) {
        o.AddComponent<BoxCollider>();
        o.AddComponent<RigidBody>().SetFreezeRotation(true, true, true);
    });
    Step(100);
    EXPECT_NEAR(crate.position().y, 1.0f, 0.05f) << "resting on the platform where it stands now";
    EXPECT_NEAR(crate.position().x, 10.0f, 0.05f);
}

TEST_F(PhysicsTest, LeavingAndComingBackKeepsTheCounts) {
    GameObject& a = Soldier("a", {0, 1, 0});
    StaticBox("b", {3, 1, 0}, {1, 1, 1});
    EXPECT_EQ(physics.stats().colliders, 2);
    EXPECT_EQ(physics.stats().bodies, 1);
    // Deactivating takes the collider and its body out of the counts at once, while the
    // destruction further down shows only after a step.
    a.SetActive(false);
    EXPECT_EQ(physics.stats().colliders, 1);
    EXPECT_EQ(physics.stats().bodies, 0);
    a.SetActive(true);
    engine.Destroy(a);
    Step();
    EXPECT_EQ(physics.stats().colliders, 1);
    EXPECT_EQ(physics.stats().bodies, 0);
    // Only the static box is left, and static colliders stay in the broadphase.
    EXPECT_EQ(physics.stats().broadphaseObjects, 1);
}

}  // namespace

TEST_F(PhysicsTest, ATriggerListsWhatItHoldsNowAfterEachStep) {
    GameObject& zone = TriggerBox("zone", Vec3(0, 1, 0), Vec3(4, 2, 4));
    zone.AddComponent<RigidBody>().isKinematic = true;
    GameObject& a = Soldier("a", Vec3(0, 1, 0));
    GameObject& b = Soldier("b", Vec3(1, 1, 1));
    Soldier("outside", Vec3(10, 1, 0));
    std::array<Collider*, 8> inside{};
    const Collider& trigger = *zone.GetComponent<BoxCollider>();
    EXPECT_EQ(physics.TriggerContents(trigger, inside), 0);  // nothing before the first step
    Step();
    int n = physics.TriggerContents(trigger, inside);
    EXPECT_EQ(Names({inside.data(), static_cast<std::size_t>(n)}), (Strings{"a", "b"}));
    // Unchanged a step later, though nothing entered anew.
    Step();
    EXPECT_EQ(physics.TriggerContents(trigger, inside), 2);
    // One leaves by moving, one by being switched off; a short array keeps the first.
    a.SetPosition(Vec3(20, 1, 0));
    b.GetComponent<CapsuleCollider>()->SetEnabled(false);
    // The soldier a has already moved away but is still counted, because moving changes the
    // contents only at the next step. The one left here is therefore a, not b.
    EXPECT_EQ(physics.TriggerContents(trigger, inside), 1);  // switched off: out of the world at once
    Step();
    EXPECT_EQ(physics.TriggerContents(trigger, inside), 0);
    b.GetComponent<CapsuleCollider>()->SetEnabled(true);
    Soldier("c", Vec3(-1, 1, 0));
    Step();
    std::array<Collider*, 1> one{};
    EXPECT_EQ(physics.TriggerContents(trigger, one), 1);
    // Both b and c are inside now, and b was created earlier, so it takes the single place even
    // though it came back in the same step as c arrived.
    EXPECT_EQ(one[0]->gameObject().name(), "b");
    // A solid collider is no trigger: it holds nothing.
    EXPECT_EQ(physics.TriggerContents(*b.GetComponent<CapsuleCollider>(), inside), 0);
}
