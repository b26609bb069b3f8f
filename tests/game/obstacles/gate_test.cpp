// Arithmetic gates: the operation table, the cap, which half the crowd takes, and once-only use.

#include "game/combat/CharactersGroup.h"
#include "game/combat/Health.h"
#include "obstacle_fixture.h"

#include <climits>
#include <cstdint>
#include <vector>

using namespace phx;
using phx::test::LevelOptions;
using phx::test::ObstacleFixture;

namespace {

struct ArithmeticCase {
    GateType type;
    std::int32_t amount;
    std::int32_t current;
    std::int32_t expected;
};

TEST(GateDataTest, CalculatesEveryOperationAndSaturatesInsteadOfOverflowing) {
    const GateType outside = static_cast<GateType>(7);
    const ArithmeticCase cases[] = {
        // The gates' own rules.
        {GateType::Multiplication, 3, 5, 15},
        {GateType::Multiplication, 1, 5, 5},
        {GateType::Multiplication, 0, 5, 5},
        {GateType::Multiplication, -2, 5, 5},
        {GateType::Subtraction, 10, 4, 1},
        {GateType::Subtraction, -3, 4, 7},
        {GateType::Division, 3, 7, 2},
        {GateType::Division, 10, 7, 1},
        {GateType::Division, 0, 7, 7},
        {GateType::Division, -2, 7, 7},
        {GateType::Addition, -5, 3, -2},
        {GateType::Addition, 10, 3, 13},
        {outside, 9, 6, 6},
        {static_cast<GateType>(0), 9, 6, 6},
        // Saturation at the ends of the 32-bit range.
        {GateType::Multiplication, 1000, INT_MAX / 10, INT_MAX},
        {GateType::Multiplication, INT_MAX, INT_MAX, INT_MAX},
        {GateType::Multiplication, 2, INT_MIN, INT_MIN},
        {GateType::Addition, INT_MAX, 10, INT_MAX},
        {GateType::Addition, INT_MIN, -10, INT_MIN},
        {GateType::Subtraction, INT_MIN, 10, INT_MAX},
        {GateType::Subtraction, INT_MAX, INT_MIN, 1},
        {GateType::Division, INT_MAX, INT_MAX, 1},
        {GateType::Division, 1, INT_MIN, 1},
    };
    for (const auto& c : cases) {
        const GateData data{c.type, c.amount};
        EXPECT_EQ(data.Caluclate(c.current), c.expected)
            << "type " << static_cast<int>(c.type) << " amount " << c.amount << " on " << c.current;
    }
}

TEST(GateDataTest, TheHeadCountHandedToTheCrowdLiesBetweenOneAndTheCap) {
    struct Case {
        std::int64_t count;
        std::int32_t cap;
        std::int32_t expected;
    };
    const Case cases[] = {
        {-2, 250, 1},    {0, 250, 1},         {1, 250, 1},         {249, 250, 249}, {250, 250, 250},
        {251, 250, 250}, {INT_MAX, 250, 250}, {INT64_MIN, 250, 1}, {5, 0, 1},       {5, -3, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GateData::ClampHeadCount(c.count, c.cap), c.expected) << c.count << " cap " << c.cap;
}

class GateTest : public ObstacleFixture {
protected:
    void RunLevel(int startingAmount = 4) {
        BuildCrowdLevel(LevelOptions{.length = 60.0f, .startingAmount = startingAmount});
        crowd->movementSpeed = 5.0f;
        crowd->horizontalSpeed = 8.0f;
    }
};

TEST_F(GateTest, TheCrowdPassingAGateGetsTheResultOnceAndTheViewHidesTheUsedPanel) {
    RunLevel(4);
    std::vector<Side> used;
    ActionGate& gate = Gate(10.0f, [](ActionGate& g) { g.gateData = {GateType::Multiplication, 3}; });
    auto record = [&](Side s) { used.push_back(s); };
    gate.OnGateUsed.SubscribeCallable(&record);
    Run();
    Steps(150);  // 3 s at 5 units/s: well past the gate
    EXPECT_TRUE(gate.used);
    EXPECT_EQ(crowd->WarriorsAmount(), 12);
    EXPECT_EQ(used, std::vector<Side>{Side::Left});
    gate.OnGateUsed.UnsubscribeCallable(&record);
}

TEST_F(GateTest, DoubleGatesTakeTheHalfOnWhichTheAnchorStands) {
    RunLevel(4);
    ActionGate& ahead = Gate(10.0f, [](ActionGate& g) { g.gatesAmount = 2; });
    ActionGate& turned = Gate(20.0f, [](ActionGate& g) { g.gatesAmount = 2; });
    turned.gameObject().SetRotation(LookRotation(Vec3(0, 0, -1)));  // its right axis is -x
    struct Case {
        float x;
        bool leftAhead;  // the half of the gate facing +z
    };
    const Case cases[] = {{-3.0f, true}, {-0.001f, true}, {0.0f, false}, {0.001f, false}, {3.0f, false}};
    for (const auto& c : cases) {
        GameObject& anchor = crowd->gameObject();
        anchor.SetPosition(Vec3(c.x, 1.0f, 9.0f));
        EXPECT_EQ(&ahead.SelectGate(anchor), c.leftAhead ? &ahead.leftGate : &ahead.rightGate) << c.x;
        anchor.SetPosition(Vec3(c.x, 1.0f, 19.0f));
        // Exactly on the centre line is the right half whichever way the gate faces.
        const bool leftTurned = c.x != 0.0f && !c.leftAhead;
        EXPECT_EQ(&turned.SelectGate(anchor), leftTurned ? &turned.leftGate : &turned.rightGate) << c.x;
    }
}

TEST_F(GateTest, ACrowdSteeredLeftTakesTheLeftHalfThoughSoldiersCrossTheRightOne) {
    RunLevel(30);  // rings wide enough to reach over the centre line
    std::vector<Side> used;
    ActionGate& gate = Gate(15.0f, [](ActionGate& g) {
        g.gatesAmount = 2;
        g.leftGate = {GateType::Multiplication, 2};
        g.rightGate = {GateType::Subtraction, 20};
    });
    auto record = [&](Side s) { used.push_back(s); };
    gate.OnGateUsed.SubscribeCallable(&record);
    Run();
    SetStick(-0.6f);  // 1.6 left of the centre line
    Steps(200);
    gate.OnGateUsed.UnsubscribeCallable(&record);
    EXPECT_EQ(crowd->WarriorsAmount(), 60);
    EXPECT_EQ(used, std::vector<Side>{Side::Left});
}

TEST_F(GateTest, EnemiesAndScannersPassWithoutEffectAndLeaveTheGateReady) {
    RunLevel(4);
    ActionGate& gate = Gate(10.0f, [](ActionGate& g) { g.gateData = {GateType::Addition, 5}; });
    // An enemy soldier standing in the gate's volume from the start.
    CharactersSpawner& squad = Squad(1, 10.0f);
    // A scanner: a wide trigger on a child of the anchor, on another layer, reaching the gate early.
    engine.Build([&] {
        GameObject& scanner = engine.CreateObject("Scanner", &crowd->gameObject());
        scanner.SetLayer(GameLayers::Default);
        auto& sphere = scanner.AddComponent<SphereCollider>();
        sphere.isTrigger = true;
        sphere.radius = 6.0f;
    });
    Run();
    Steps(60);  // 1.2 s: the scanner reaches over the gate, the anchor is 4 units short of it
    EXPECT_EQ(squad.Spawned(), 1);
    EXPECT_FALSE(gate.used);
    EXPECT_EQ(crowd->WarriorsAmount(), 4);
    Steps(120);
    EXPECT_TRUE(gate.used);
    EXPECT_EQ(crowd->WarriorsAmount(), 9);
}

TEST_F(GateTest, AResultEqualToTheHeadCountStillTakesTheEquipmentAway) {
    RunLevel(5);
    Gate(10.0f, [](ActionGate& g) { g.gateData = {GateType::Multiplication, 1}; });
    Run();
    for (const auto& c : spawner->SpawnedCharacters()) c->StartBlocking(true);
    Steps(150);
    EXPECT_EQ(crowd->WarriorsAmount(), 5);
    for (const auto& c : spawner->SpawnedCharacters()) EXPECT_FALSE(c->GetHealth()->IsShielded());
}

TEST_F(GateTest, TwoGatesInsideOnePhysicsStepActOneAfterTheOther) {
    RunLevel(4);
    // 0.05 apart: the anchor's trigger enters both in the same step, the first made first.
    ActionGate& times = Gate(10.0f, [](ActionGate& g) { g.gateData = {GateType::Multiplication, 2}; });
    ActionGate& plus = Gate(10.05f, [](ActionGate& g) { g.gateData = {GateType::Addition, 3}; });
    int stepsBetween = -1;
    Run();
    for (int i = 0; i < 150 && !plus.used; ++i) {
        Steps(1);
        if (times.used) ++stepsBetween;
    }
    EXPECT_EQ(stepsBetween, 0);
    EXPECT_EQ(crowd->WarriorsAmount(), 11);
}

TEST_F(GateTest, TheCapHoldsAndAGoneCrowdIsNotRevived) {
    RunLevel(100);
    ActionGate& huge = Gate(10.0f, [](ActionGate& g) {
        g.gateData = {GateType::Multiplication, 1000000};
        g.maxWarriors = 120;
    });
    Run();
    Steps(150);
    EXPECT_TRUE(huge.used);
    EXPECT_EQ(crowd->WarriorsAmount(), 120);

    // Every soldier dies (the level is lost and the crowd stops): neither a gate nor a wired change
    // brings anybody back, and the gate stays ready.
    ActionGate& more = Gate(30.0f, [](ActionGate& g) { g.gateData = {GateType::Addition, 10}; });
    const auto soldiers = spawner->SpawnedCharacters();
    for (const auto& c : soldiers) c->GetHealth()->Kill();
    ASSERT_EQ(crowd->WarriorsAmount(), 0);
    more.Pass(*crowd);
    crowd->ChangeWarriorsAmount(10);
    EXPECT_EQ(crowd->WarriorsAmount(), 0);
    EXPECT_FALSE(more.used);
}

TEST_F(GateTest, TheGateIsMarkedUsedBeforeTheCrowdChanges) {
    RunLevel(10);
    ActionGate& gate = Gate(10.0f, [](ActionGate& g) { g.gateData = {GateType::Subtraction, 3}; });
    Run();
    // What the change sets off at once (each removed soldier's death) sees a used gate, and a pass
    // tried from there does nothing.
    int deaths = 0, sawUsed = 0;
    auto onKilled = [&](Character&) {
        ++deaths;
        if (gate.used) ++sawUsed;
        gate.Pass(*crowd);
    };
    GameAction::OnCharacterKilled.SubscribeCallable(&onKilled);
    Steps(150);
    GameAction::OnCharacterKilled.UnsubscribeCallable(&onKilled);
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(sawUsed, 3);
    EXPECT_EQ(crowd->WarriorsAmount(), 7);
}

TEST_F(GateTest, ChangeWarriorsAmountClampsAnyAmountIntoOneToTheCap) {
    RunLevel(5);
    crowd->maxWarriors = 40;
    Run();
    struct Case {
        int amount;
        int expected;
    };
    const Case cases[] = {{INT_MAX, 40}, {12, 12}, {INT_MIN, 1}, {0, 1}, {41, 40}, {-1, 1}, {3, 3}};
    for (const auto& c : cases) {
        crowd->ChangeWarriorsAmount(c.amount);
        EXPECT_EQ(crowd->WarriorsAmount(), c.expected) << c.amount;
    }
}

}  // namespace
