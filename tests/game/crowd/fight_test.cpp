// A whole fight between the crowd and a squad, headless, the finale after it, and the camera director.

#include "game/combat/Character.h"
#include "game/combat/CharacterBody.h"
#include "game/combat/CharactersGroup.h"
#include "game/combat/Health.h"
#include "game/combat/WarriorBehaviour.h"
#include "game/crowd/CameraDirector.h"
#include "game/crowd/FightingCameraController.h"
#include "game/crowd/GroupCamera.h"
#include "game/flow/GameAction.h"
#include "game/flow/GameCompletedSequence.h"
#include "game/flow/CastleDoors.h"
#include "game/flow/CastleDoorsFall.h"
#include "game/flow/LevelCompletedListener.h"
#include "game/progress/Currency.h"
#include "game/util/Guideway.h"
#include "game/util/GuidewayWalker.h"
#include "platform/animation/animation.h"
#include "platform/render/camera_rig.h"
#include "platform/core/log.h"
#include "platform/navigation/navigation.h"
#include "platform/core/random.h"
#include "support/level_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace phx;
using phx::test::LevelFixture;
using phx::test::LevelOptions;

namespace {

// Plays short levels without a display, stepping the engine frame by frame and checking the state
// between steps. The first fixture builds a crowd, castle doors, a rail camera and a level-end
// sequence, then raises the start event. From there the scanner, the fight, the win or loss and
// the doors drive each other through the shared GameAction events. The second fixture holds three
// still cameras and a director, so the director's position tells which shot is showing. Both step
// a fixed frame time, so the waits in the tests are simulated seconds, not real ones.
class FightTest : public LevelFixture {
protected:
    void SetUp() override {
        // The seed is set before the level is built, so random draws made while building and
        // fighting start from the same state on each run.
        Random::Seed(3);
        BuildLevel(LevelOptions{.length = 80.0f, .startingAmount = 5, .anchor = true});
        crowd->movementSpeed = 4.0f;
        engine.Build([&] {
            target = &engine.CreateObject("Target Point");
            target->SetPosition(Vec3(2, 0, 70));
            GameObject& doorsObject = engine.CreateObject("Doors");
            doors = &doorsObject.AddComponent<CastleDoors>();
            fall = &doorsObject.AddComponent<CastleDoorsFall>();
            auto& listener = doorsObject.AddComponent<LevelCompletedListener>();
            // The call is bound by component and method name as text, so renaming either one would
            // still compile and only show when the level is won. The listener added next counts
            // the same event from C++.
            listener.OnLevelCompleted.AddCall(doorsObject, "CastleDoorsFall", "Fall");
            listener.OnLevelCompleted.AddListener([this] { ++completedHooks; });
            GameObject& rail = engine.CreateObject("Finale Rail");
            auto& guideway = rail.AddComponent<Guideway>();
            guideway.points = {Vec3(5, 5, 40), Vec3(5, 5, 60)};
            GameObject& camera = engine.CreateObject("Finale Camera");
            camera.AddComponent<RigidBody>().isKinematic = true;
            walker = &camera.AddComponent<GuidewayWalker>();
            walker->guideway = guideway;
            auto& sequence = engine.CreateObject("Level End").AddComponent<GameCompletedSequence>();
            sequence.cameraSpeed = 2.0f;
            sequence.cameraWalker = *walker;
            sequence.charactersTargetPoint = *target;
        });
        engine.SetHeadlessFrameTime(1.0f / 60.0f);
    }

    void Start() {
        // One frame runs before the raise, so the objects built in SetUp have been stepped once
        // when the crowd is told to move.
        engine.StepFrames(1);
        GameAction::StartFollowingPath.Raise();
    }

    GameObject* target = nullptr;
    CastleDoors* doors = nullptr;
    CastleDoorsFall* fall = nullptr;
    GuidewayWalker* walker = nullptr;
    // Counts runs of the level-completed hook bound in SetUp: one after a win, none after a loss
    // or while a squad that counts for victory is still standing.
    int completedHooks = 0;
};

}  // namespace

TEST_F(FightTest, TheCrowdStopsFightsRegroupsRunsOnAndTheWinsFinaleEndsAtTheCastle) {
    CharactersSpawner& squad = Squad(3, 30.0f);
    log::LogCapture capture;
    int doorsDown = 0;
    // The event receives the address of this local, and the same address takes it off again at the
    // end. The lambda therefore needs a name and has to outlive the subscription.
    auto countDoors = [&] { ++doorsDown; };
    GameAction::OnDoorsDestroyed.SubscribeCallable(&countDoors);
    // The balance is read before the start, so the prize is checked as a difference and not as a
    // fixed total.
    const int coins = Currency::Money();
    Start();

    // The scanner finds the squad: the crowd stops and both groups fight.
    double fightAt = -1.0;
    while (engine.clock().time < 20.0 && !crowd->IsFighting()) engine.StepFrames(1);
    // The loop above also ends at its 20 second limit, so this tells a fight from a timeout. At
    // speed 4 the crowd could cover 80 units in that time, far beyond the squad at 30.
    ASSERT_TRUE(crowd->IsFighting());
    fightAt = engine.clock().time;
    EXPECT_TRUE(capture.Contains("FIGHT"));
    EXPECT_FALSE(crowd->isFollowing);
    // Kept to show later that the crowd stayed where the fight stopped it, give or take 3 units.
    const float stoppedAt = crowd->traveledDistance;
    for (const auto& red : squad.group()->Characters) EXPECT_TRUE(red->GetComponent<WarriorBehaviour>()->CanAttack());

    // Somebody strikes, somebody falls; the Red squad is beaten (5 against 3 weaker ones). A warrior
    // in mid-blow faces its foe.
    int facingChecks = 0;
    while (engine.clock().time < fightAt + 30.0 && registry->TeamCharacterLeft(Team::Red) > 0) {
        engine.StepFrames(1);
        for (const auto& blue : std::vector(spawner->group()->Characters)) {
            const WarriorBehaviour* w = blue->GetComponent<WarriorBehaviour>();
            const Character* foe = w->Target();
            // Skips warriors that are not in mid-blow or have no foe, and leaves out the first
            // second of the fight altogether.
            if (!w->IsAttacking() || !foe || engine.clock().time - fightAt < 1.0) continue;
            Vec3 toward = foe->gameObject().position() - blue->gameObject().position();
            // Height is dropped so that only the heading on the ground is compared. Foes closer
            // than 0.3 are then skipped, because so short an offset gives no steady direction and
            // a zero one cannot be normalized.
            toward.y = 0.0f;
            if (glm::length(toward) < 0.3f) continue;
            // Both vectors have length one, so the dot product is the cosine of the angle between
            // them. More than 0.5 means the foe lies within 60 degrees of straight ahead.
            EXPECT_GT(glm::dot(glm::normalize(toward), blue->gameObject().forward()), 0.5f);
            ++facingChecks;
        }
    }
    // Without this the facing test would pass even if the filters above had skipped all the
    // warriors.
    EXPECT_GT(facingChecks, 0);
    ASSERT_EQ(registry->TeamCharacterLeft(Team::Red), 0);
    // Remembered so the end of the test can show that the finale costs no soldier.
    const int survivors = registry->TeamCharacterLeft(Team::Blue);
    EXPECT_GE(survivors, 1);
    // The last death won the level before the scanner's frame ended the fight.
    engine.StepFrames(1);
    EXPECT_TRUE(capture.Contains("STOP FIGHT"));
    EXPECT_FALSE(crowd->IsFighting());
    // Won: the crowd does not run on; the finale has the soldiers run to the castle and stay there.
    EXPECT_FALSE(crowd->isFollowing);
    EXPECT_NEAR(crowd->traveledDistance, stoppedAt, 3.0f);
    EXPECT_EQ(completedHooks, 1);
    EXPECT_FLOAT_EQ(walker->speed, 2.0f);
    for (const auto& blue : registry->GetCharacters(Team::Blue)) {
        EXPECT_FALSE(blue->GetComponent<WarriorBehaviour>()->enabled());
        const NavigationAgent* agent = blue->Body()->NavigationAgent();
        EXPECT_FLOAT_EQ(agent->radius, GameCompletedSequence::kFinaleAgentRadius);
        // The finale runs at 1.2 times the crowd's movement speed, which SetUp made 4, so 4.8
        // units a second.
        EXPECT_FLOAT_EQ(agent->speed, 4.0f * 1.2f);
    }
    // The doors fall (1.2 s), the prize 2 s after them.
    engine.StepSeconds(CastleDoorsFall::kFallSeconds * 0.5);
    EXPECT_EQ(doorsDown, 0);
    EXPECT_FALSE(fall->Fallen());
    // The first half of the fall has passed already, so this step ends 0.2 seconds after the doors
    // land. The extra time keeps frame rounding from deciding the result.
    engine.StepSeconds(CastleDoorsFall::kFallSeconds * 0.5 + 0.2);
    EXPECT_EQ(doorsDown, 1);
    // Toppled flat: their up now lies along the ground.
    EXPECT_NEAR(fall->gameObject().up().y, 0.0f, 1e-3f);
    EXPECT_EQ(Currency::Money(), coins);
    // The doors have been down for about 0.2 seconds here, so a full prize delay from now is
    // certain to pass the moment of payment.
    engine.StepSeconds(GameController::kPrizeDelaySeconds);
    EXPECT_EQ(Currency::Money(), coins + controller->winPrize);
    engine.StepSeconds(10.0);
    for (const auto& blue : registry->GetCharacters(Team::Blue)) {
        const Vec3 p = blue->gameObject().position();
        // Only x and z are compared with the target point. The 2 unit margin leaves room for
        // several soldiers, who cannot all stand on one spot.
        EXPECT_LT(glm::distance(Vec2(p.x, p.z), Vec2(2, 70)), 2.0f);
    }
    EXPECT_EQ(registry->TeamCharacterLeft(Team::Blue), survivors);
    EXPECT_EQ(doorsDown, 1);
    GameAction::OnDoorsDestroyed.UnsubscribeCallable(&countDoors);
}

// The near squad does not count for victory, so beating it leaves the level undecided while the
// far squad stands. The crowd must then start following its path again by itself, where after a
// win it would stay put.
TEST_F(FightTest, AfterASquadThatDoesNotDecideTheLevelTheCrowdRunsOnFromNearTheFight) {
    Squad(2, 25.0f, /*countForVictory=*/false);
    Squad(1, 75.0f);  // keeps the level going
    Start();
    while (engine.clock().time < 20.0 && !crowd->IsFighting()) engine.StepFrames(1);
    ASSERT_TRUE(crowd->IsFighting());
    while (engine.clock().time < 40.0 && crowd->IsFighting()) engine.StepFrames(1);
    ASSERT_FALSE(crowd->IsFighting());
    EXPECT_TRUE(crowd->isFollowing);
    const float regroupedAt = crowd->traveledDistance;
    EXPECT_NEAR(regroupedAt, 20.0f, 6.0f);
    engine.StepSeconds(1.0);
    // One second at speed 4 adds 4 units. The 0.1 margin is about one and a half frames of travel,
    // since one frame at 60 a second covers 0.067.
    EXPECT_NEAR(crowd->traveledDistance, regroupedAt + 4.0f, 0.1f);
    EXPECT_EQ(completedHooks, 0);
    // Warriors do not stand about fighting nobody: every Blue soldier is back on its slot's way.
    for (const auto& blue : registry->GetCharacters(Team::Blue))
        EXPECT_FALSE(blue->GetComponent<WarriorBehaviour>()->CanAttack());
}

TEST_F(FightTest, ALossNeverRunsTheLevelCompletedHook) {
    Squad(1, 60.0f);
    Start();
    // Killing the whole Blue team by hand loses the level without waiting for a fight. The squad
    // at 60 is still far away after a single frame.
    for (Character* c : engine.FindAll<Character>())
        if (c->GetTeam() == Team::Blue) c->GetHealth()->Kill();
    engine.StepSeconds(1.0);
    EXPECT_EQ(completedHooks, 0);
    EXPECT_FALSE(crowd->isFollowing);
    // The doors are an entry point: each call is a raise; the controller pays nothing for a loss.
    const int coins = Currency::Money();
    doors->InvokeDoorsDestroyed();
    doors->InvokeDoorsDestroyed();
    // Three seconds outlast the prize delay, so a payment set off by either raise would have
    // arrived before the balance is compared.
    engine.StepSeconds(3.0);
    EXPECT_EQ(Currency::Money(), coins);
}

namespace {

class DirectorTest : public LevelFixture {
protected:
    void SetUp() override {
        BuildLevel(LevelOptions{.length = 80.0f, .startingAmount = 3});
        engine.Build([&] {
            running = &engine.CreateObject("Running");
            // The three cameras stand well apart, so a position close to one of them cannot be
            // mistaken for another.
            running->SetPosition(Vec3(0, 5, -8));
            fight = &engine.CreateObject("Fight");
            fight->SetPosition(Vec3(5, 9, -9));
            finale = &engine.CreateObject("Finale");
            finale->SetPosition(Vec3(6, 6, 60));
            director = &engine.CreateObject("Main Camera").AddComponent<CameraDirector>();
            director->runningCamera = *running;
            director->fightCamera = *fight;
            director->finaleCamera = *finale;
        });
        // At 0.05 seconds a frame, a half-second blend takes about ten frames, so a single frame
        // lands inside it.
        engine.SetHeadlessFrameTime(0.05f);
        engine.StepFrames(1);
    }
    Vec3 View() const { return director->gameObject().position(); }

    GameObject *running = nullptr, *fight = nullptr, *finale = nullptr;
    CameraDirector* director = nullptr;
};

}  // namespace

TEST_F(DirectorTest, RunningThenFightThenBackThenTheFinaleEachBlendedOverHalfASecond) {
    using Shot = CameraDirector::Shot;
    EXPECT_EQ(director->Current(), Shot::Running);
    EXPECT_NEAR(glm::distance(View(), running->position()), 0.0f, 1e-4f);
    CharactersSpawner& squad = Squad(1, 70.0f);
    engine.StepFrames(1);

    // One row of a sequence, not a case that stands alone: the rows share one level, and each
    // starts from the shot the row before it left. The last row needs the win above it, since it
    // shows that a new fight cannot take the view from the finale.
    struct Situation {
        const char* what;
        std::function<void()> make;
        Shot shot;
        GameObject* camera;
    };
    const Situation situations[] = {
        {"a two-sided fight", [&] { crowd->Fight(*squad.group()); }, Shot::Fight, fight},
        {"the fight over", [&] { crowd->StopFight(); }, Shot::Running, running},
        {"a one-sided fight keeps the running camera", [&] { crowd->Fight_OneSided(*squad.group()); }, Shot::Running,
         running},
        {"the win", [&] { GameAction::OnLevelCompleted.Raise(); }, Shot::Finale, finale},
        {"a fight after the win", [&] { crowd->Fight(*squad.group()); }, Shot::Finale, finale},
    };
    for (const Situation& s : situations) {
        s.make();
        const Vec3 from = View();
        engine.StepFrames(1);
        EXPECT_EQ(director->Current(), s.shot) << s.what;
        // Rows that keep the current camera start with no distance to cover, so the blend checks
        // apply only where the view has to travel, such as the 6.5 units from running to fight.
        if (glm::distance(from, s.camera->position()) > 0.1f) {
            // On its way, not there: a blend, no cut.
            EXPECT_GT(glm::distance(View(), s.camera->position()), 0.1f) << s.what;
            EXPECT_LT(director->BlendProgress(), 1.0f) << s.what;
        }
        // Together with the frame above this makes 0.55 seconds, just past the end of the blend.
        engine.StepSeconds(0.5);
        EXPECT_NEAR(glm::distance(View(), s.camera->position()), 0.0f, 1e-3f) << s.what;
    }
}

TEST_F(DirectorTest, AMissingCameraFallsBackToTheRunningOne) {
    director->fightCamera = nullptr;
    CharactersSpawner& squad = Squad(1, 70.0f);
    engine.StepFrames(1);
    crowd->Fight(*squad.group());
    engine.StepSeconds(0.6);
    EXPECT_EQ(director->Current(), CameraDirector::Shot::Running);
    // The fight camera was set to null, while this one is destroyed after being assigned. Both
    // count as missing, and the director stays on the running shot even after the win.
    engine.Destroy(*finale);
    GameAction::OnLevelCompleted.Raise();
    engine.StepSeconds(0.6);
    EXPECT_EQ(director->Current(), CameraDirector::Shot::Running);
    EXPECT_NEAR(glm::distance(View(), running->position()), 0.0f, 1e-3f);
}

TEST_F(FightTest, TheFinaleSendsOnlyTheCountedBlueSoldiersAndTheyLeaveTheirFightsBehind) {
    CharactersSpawner& squad = Squad(2, 60.0f);
    Character* uncounted = nullptr;
    engine.Build([&] {
        GameObject& o = BlueSoldier().build(engine, spawner->objectsHandler());
        o.SetPosition(Vec3(-2, 0, 3));
        uncounted = o.GetComponent<Character>();
        uncounted->CountForVictoryConditions = false;
    });
    const float size = uncounted->Body()->NavigationAgent()->radius;
    ASSERT_GT(size, GameCompletedSequence::kFinaleAgentRadius);  // else keeping it would show nothing
    Start();
    engine.StepFrames(2);
    CharactersGroup& own = *spawner->group();
    // The sixth soldier was built directly under the spawner's handler, so the group's list is
    // refreshed before the fight begins.
    own.RefreshCharacters();
    // The groups are set on each other directly, not through the crowd's own Fight call, and each
    // side has to be started separately.
    own.StartFight(*squad.group());
    squad.group()->StartFight(own);
    engine.StepFrames(3);
    // Read just before the win, so the check below shows that the finale leaves the Red agents'
    // speed alone.
    const float redSpeed = squad.group()->Characters[0]->Body()->NavigationAgent()->speed;
    GameAction::OnLevelCompleted.Raise();
    // No frame is stepped after the raise, so the orders checked here must have been given inside
    // it.
    for (const auto& blue : registry->GetCharacters(Team::Blue)) {
        EXPECT_FALSE(blue->GetComponent<WarriorBehaviour>()->enabled());
        EXPECT_NEAR(glm::distance(blue->Body()->NavigationAgent()->destination(), target->position()), 0.0f, 1e-4f);
    }
    // Six Blue soldiers are alive, but only the five from the starting amount are counted.
    EXPECT_EQ(registry->TeamCharacterLeft(Team::Blue), 5);
    // The one that does not count is not in the registry: it fights on and keeps its size.
    EXPECT_TRUE(uncounted->GetComponent<WarriorBehaviour>()->enabled());
    EXPECT_FLOAT_EQ(uncounted->Body()->NavigationAgent()->radius, size);
    for (const auto& red : squad.group()->Characters) {
        EXPECT_TRUE(red->GetComponent<WarriorBehaviour>()->enabled());
        EXPECT_FLOAT_EQ(red->Body()->NavigationAgent()->speed, redSpeed);
    }
    // A fight stopped after the win does not set the crowd going again.
    crowd->StopFight();
    EXPECT_FALSE(crowd->isFollowing);
    // A full second of frames would also catch a restart that came later than the call itself.
    engine.StepSeconds(1.0);
    EXPECT_FALSE(crowd->isFollowing);
}

TEST_F(DirectorTest, TheFightingCameraControllerRaisesItsCameraWhenAFightIsAnnounced) {
    VirtualCamera* camera = nullptr;
    engine.Build([&] {
        GameObject& o = engine.CreateObject("Rig Camera");
        camera = &o.AddComponent<VirtualCamera>();
        o.AddComponent<FightingCameraController>();
    });
    EXPECT_EQ(camera->priority, 10);
    GameAction::StartFighting.Raise();
    EXPECT_EQ(camera->priority, FightingCameraController::kFightPriority);
    // The priority is put back by hand first, so the second raise has something to change. It
    // stays at 10 because the inactive object's controller does not react.
    camera->SetPriority(10);
    camera->gameObject().SetActive(false);
    GameAction::StartFighting.Raise();
    EXPECT_EQ(camera->priority, 10);
}
