// A course of one of each obstacle (tests/game/content/fixtures/obstacle-course.json): what it builds,
// and a headless run through the gate, the zone, the hole and the cannon whose head-count is what
// their arithmetic and kills make it. Along a straight track: a double gate (x2 on the left, +3 on
// the right) at z 12, shields across the track at 20, a hole at the left edge at 27, a cannon whose
// balls land at 41 right of the centre line, the first squad at 58; past it a fire wall and a
// catapult on the left half, two guards and an archer before the castle.

#include "app/HeadlessRun.h"
#include "game/combat/Character.h"
#include "game/content/GameContent.h"
#include "game/flow/GameAction.h"
#include "game/obstacles/ActionGate.h"
#include "game/obstacles/CannonBehaviour.h"
#include "game/obstacles/EquipmentZone.h"
#include "game/obstacles/Hole.h"
#include "game/obstacles/Trap_Catapult.h"
#include "game/obstacles/Trap_FireWall.h"
#include "game/progress/UserPreferences.h"
#include "platform/content/content.h"
#include "platform/input/input.h"
#include "platform/script/input_script.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace phx;

namespace {

constexpr const char* kCourse = "obstacle course";

void RegisterCourse() {
    GameContent::Install();
    RegisterSceneBuilder(kCourse,
                         Content::PrepareSceneFile(std::string(PHALANX_SOURCE_DIR) +
                                                   "/tests/game/content/fixtures/obstacle-course.json"));
}

HeadlessRunOptions SteerLeftThenRight(double maxSeconds) {
    HeadlessRunOptions o;
    o.startScene = kCourse;
    o.seed = 7;
    o.maxSeconds = maxSeconds;
    o.input = ParseInputScript("0.5 stick -1 0\n6 stick 1 0\n12 stick 0 0\n", "steer.txt");
    return o;
}

}  // namespace

TEST(ObstacleCourse, HoldsOneOfEachObstacle) {
    test::TempDataDir dir;
    RegisterCourse();
    UserPreferences::ResetForNextEngine();
    {
        Engine e;
        e.LoadSceneNow(kCourse);
        const ActionGate* gate = e.FindFirst<ActionGate>();
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->gatesAmount, 2);
        EXPECT_EQ(gate->leftGate.type, GateType::Multiplication);
        EXPECT_EQ(gate->leftGate.amount, 2);
        EXPECT_EQ(e.Count<ShieldZone>(), 1);
        EXPECT_EQ(e.Count<Hole>(), 1);
        EXPECT_EQ(e.Count<CannonBehaviour>(), 1);
        EXPECT_EQ(e.Count<Trap_FireWall>(), 1);
        EXPECT_EQ(e.Count<Trap_Catapult>(), 1);
    }
    UserPreferences::ResetForNextEngine();
}

TEST(ObstacleCourse, AHeadlessRunCountsWhatTheGateAddsAndTheTrapsTake) {
    test::TempDataDir dir;
    RegisterCourse();
    int holeKills = 0, cannonKills = 0, otherKills = 0;
    auto onKilled = [&](Character& c) {
        if (c.team != Team::Blue) return;
        const float z = c.gameObject().position().z;
        if (std::fabs(z - 27.0f) < 3.0f)
            ++holeKills;
        else if (std::fabs(z - 41.0f) < 3.0f)
            ++cannonKills;
        else
            ++otherKills;
    };
    GameAction::OnCharacterKilled.SubscribeCallable(&onKilled);
    // Stopped after the cannon, before the first squad.
    const HeadlessRunResult a = RunLevelHeadless(SteerLeftThenRight(10.0));
    GameAction::OnCharacterKilled.UnsubscribeCallable(&onKilled);
    const HeadlessRunResult b = RunLevelHeadless(SteerLeftThenRight(10.0));

    EXPECT_EQ(a.outcome, "timeout");
    EXPECT_GE(holeKills, 1);
    EXPECT_GE(cannonKills, 1);
    EXPECT_EQ(otherKills, 0);
    // Four soldiers, doubled on the left half of the gate, less what the hole and the cannon took.
    EXPECT_EQ(a.soldiers, 4 * 2 - holeKills - cannonKills);
    EXPECT_EQ(a.ToJson(), b.ToJson());
}
