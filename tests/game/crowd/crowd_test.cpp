// The crowd's run along the path, its steering, spawning and removal of soldiers.

#include "game/combat/Character.h"
#include "game/combat/CharactersGroup.h"
#include "game/combat/Health.h"
#include "game/crowd/FollowingCharacter.h"
#include "game/flow/GameAction.h"
#include "game/combat/WarriorBehaviour.h"
#include "platform/animation/animation.h"
#include "platform/core/log.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "support/level_fixture.h"

#include <vector>

using namespace phx;
using phx::test::LevelFixture;
using phx::test::LevelOptions;

namespace {

// Each test calls BuildLevel first, then Run to set the crowd moving, or plain frames when it
// should stand, and Steps to advance in exact amounts of 0.02 s. At the crowd's speed of 1, n
// steps carry it 0.02 x n units.
class CrowdTest : public LevelFixture {
protected:
    // The order matters: the crowd has to have started before the signal is raised, so one frame
    // goes by first.
    void Run() {
        engine.StepFrames(1);  // starts: the crowd spawns its soldiers
        GameAction::StartFollowingPath.Raise();
    }
    // Physics steps of 0.02 s, one a frame.
    void Steps(int n) {
        // The frame time stays in force for later StepFrames calls in the same test.
        engine.SetHeadlessFrameTime(0.02f);
        engine.StepFrames(n);
    }
};

}  // namespace

// 100 steps of 0.02 s at speed 1 make 2 units. With no input, x stays at 0, midway between the
// bounds at -4 and +4, and the look-at marker advances with the crowd.
TEST_F(CrowdTest, AdvancesAlongThePathAtItsSpeedMidwayBetweenTheBounds) {
    BuildLevel();
    Run();
    Steps(100);  // 2 s
    EXPECT_NEAR(crowd->traveledDistance, 2.0f, 1e-3f);
    EXPECT_NEAR(crowd->gameObject().position().z, 2.0f, 1e-3f);
    EXPECT_NEAR(crowd->gameObject().position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(lookAt->position().z, 2.0f, 1e-3f);
}

TEST_F(CrowdTest, TheStickSetsASidewaysTargetApproachedAtTheHorizontalSpeed) {
    BuildLevel();
    Run();
    // The rows run on from one another, so expectX is where the crowd stands after all rows so
    // far. The first covers 50 x 0.02 = 1; the fourth goes back 100 x 0.02 = 2, from 4 to 2. The
    // second and the last have steps to spare, which is what shows that the crowd halts at its
    // target.
    struct Step {
        float inputX;
        int steps;
        float expectX;
    };
    // Speed 1, steps of 0.02: 0.02 per step toward the target.
    const Step script[] = {
        {1.0f, 50, 1.0f},  // toward +4, 1 s in
        {1.0f, 200, 4.0f},  // reaches +4 and does not overshoot
        {0.0f, 50, 4.0f},  // released: stays
        {-1.0f, 100, 2.0f},  // toward -4
        {-0.5f, 400, -2.0f},  // a half stick is a target a quarter of the way: -2
    };
    for (const Step& s : script) {
        crowd->SetInput(Vec2(s.inputX, 0.0f));
        float lastX = crowd->gameObject().position().x;
        for (int i = 0; i < s.steps; ++i) {
            Steps(1);
            const float x = crowd->gameObject().position().x;
            // Checked on every single step, so a jump fails even if the crowd ends in the right
            // place.
            EXPECT_LE(std::fabs(x - lastX), 0.02f + 1e-5f);
            lastX = x;
        }
        EXPECT_NEAR(crowd->gameObject().position().x, s.expectX, 1e-3f) << "input " << s.inputX;
    }
}

// At speed 5 one step would cover 5 x 0.02 = 0.1, twice the path's length, so the first step
// already runs into the stop 0.01 before the end, at 0.04.
TEST_F(CrowdTest, StopsJustBeforeTheEndAndProgressIsClamped) {
    BuildLevel(LevelOptions{.length = 0.05f, .startingAmount = 1});
    crowd->movementSpeed = 5.0f;
    std::vector<float> progress;
    auto record = [&](float p) { progress.push_back(p); };
    // Subscribed before Run, so the value published ahead of the first frame is caught too.
    GameAction::UIActions::OnProgressChanged.SubscribeCallable(&record);
    Run();
    Steps(1);
    EXPECT_FLOAT_EQ(crowd->traveledDistance, 0.05f - 0.01f);
    Steps(5);
    EXPECT_FLOAT_EQ(crowd->traveledDistance, 0.05f - 0.01f);
    GameAction::UIActions::OnProgressChanged.UnsubscribeCallable(&record);
    // Published every frame (0 before the first, then each frame), always inside 0..1.
    EXPECT_EQ(progress.size(), 1u + 7u);
    EXPECT_FLOAT_EQ(progress.front(), 0.0f);
    for (float p : progress) {
        EXPECT_GE(p, 0.0f);
        EXPECT_LE(p, 1.0f);
    }
    // Standing at 0.04 of 0.05 is a progress of about 0.8; the crowd does not reach 1 by running.
    EXPECT_GT(progress.back(), 0.7f);
}

TEST_F(CrowdTest, SoldiersWalkToTheirSlotsAndKeepApart) {
    BuildLevel(LevelOptions{.startingAmount = 7});
    engine.StepFrames(1);
    // The path signal has not been raised, so the anchor and its slots stand still while the
    // soldiers walk.
    Steps(300);  // 6 s standing: the new soldiers walk to their slots around the anchor
    const auto& list = spawner->SpawnedCharacters();
    ASSERT_EQ(list.size(), 7u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A soldier's slot is its index in the spawner's list. Distances are taken on the ground
        // plane, leaving height out.
        const Vec3 slot = spots->GetSpot(static_cast<int>(i));
        const Vec3 at = list[i]->gameObject().position();
        EXPECT_LT(glm::length(Vec2(at.x - slot.x, at.z - slot.z)), 0.6f) << "soldier " << i;
        // Compares each pair once, soldier i with those before it.
        for (std::size_t j = 0; j < i; ++j) {
            const Vec3 other = list[j]->gameObject().position();
            EXPECT_GT(glm::length(Vec2(at.x - other.x, at.z - other.z)), 0.3f) << i << " and " << j;
        }
    }
    Animator* model = list[0]->GetComponent<Animator>();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    // Running, they trail the anchor where their speed falls to the crowd's: about 2.4 units behind.
    GameAction::StartFollowingPath.Raise();
    Steps(400);
    const Vec3 first = list[0]->gameObject().position();
    EXPECT_NEAR(crowd->gameObject().position().z - first.z, 2.4f, 0.5f);
    EXPECT_TRUE(model->GetCurrentAnimatorStateInfo(0).IsName("Run"));
}

TEST_F(CrowdTest, SpawnPlacesTheFirstAtTheSpawnerTheRestAtTheGroupMarkerAndGrowsThem) {
    // Starting with no soldiers lets the test move the spawner and the group's marker apart first,
    // so the two spawn places can be told from one another.
    BuildLevel(LevelOptions{.startingAmount = 0});
    engine.StepFrames(1);
    spawner->gameObject().SetPosition(Vec3(1, 0, 5));
    spawner->group()->AveragedPos->SetPosition(Vec3(-2, 0, 3));
    spawner->Spawn(3, 2.5f);
    const auto& list = spawner->SpawnedCharacters();
    ASSERT_EQ(list.size(), 3u);
    // No frame has run since the spawn, so the positions are compared exactly.
    EXPECT_EQ(list[0]->gameObject().position(), Vec3(1, 0, 5));
    EXPECT_EQ(list[1]->gameObject().position(), Vec3(-2, 0, 3));
    EXPECT_EQ(list[2]->gameObject().position(), Vec3(-2, 0, 3));
    for (std::size_t i = 0; i < 3; ++i) {
        FollowingCharacter* f = list[i]->Follower();
        EXPECT_FLOAT_EQ(f->maxSpeed, 2.5f);
        // The lowest speed is a fifth of the highest: 2.5 / 5 = 0.5.
        EXPECT_FLOAT_EQ(f->minSpeed, 0.5f);
        NavigationAgent* agent = list[i]->GetComponent<NavigationAgent>();
        // The destination is already set by the spawn call itself, with the slot taken from the
        // list index.
        EXPECT_EQ(agent->destination(), spots->GetSpot(static_cast<int>(i)));
        EXPECT_EQ(list[i]->gameObject().localScale(), Vec3(0.0f));
        EXPECT_EQ(list[i]->assignedGroup.get(), spawner->group());
    }
    EXPECT_EQ(spawner->group()->CharactersCount(), 3);
    engine.SetHeadlessFrameTime(0.05f);
    // Growth is sampled at 5 x 0.05 = 0.25 s, when it is under way, and after six more frames, at
    // 0.55 s, when it must be complete.
    engine.StepFrames(5);
    EXPECT_GT(list[0]->gameObject().localScale().x, 0.3f);
    EXPECT_LT(list[0]->gameObject().localScale().x, 1.0f);
    engine.StepFrames(6);
    EXPECT_FLOAT_EQ(list[0]->gameObject().localScale().x, 1.0f);

    spawner->Spawn(0, 1.0f);  // nothing, but the group is refreshed
    EXPECT_EQ(spawner->Spawned(), 3);
}

TEST_F(CrowdTest, KillRemovesNewestFirstAndNeverTheFirst) {
    BuildLevel(LevelOptions{.startingAmount = 5});
    engine.StepFrames(1);
    // Collects the soldiers' ids in list order, so a comparison checks who is left as well as how
    // many.
    auto names = [&] {
        std::vector<SlotId> ids;
        for (const auto& c : spawner->SpawnedCharacters()) ids.push_back(c.id());
        return ids;
    };
    const std::vector<SlotId> before = names();
    spawner->Kill(2);
    // Two of five go from the end of the list, leaving the first three in their order.
    EXPECT_EQ(names(), std::vector<SlotId>(before.begin(), before.begin() + 3));
    spawner->Kill(0);
    EXPECT_EQ(spawner->Spawned(), 3);
    // Asks for more than there are: of three soldiers two go and the first stays.
    spawner->Kill(10);
    EXPECT_EQ(names(), std::vector<SlotId>(before.begin(), before.begin() + 1));
    // The removed ones are gone 0.6 s later.
    engine.StepSeconds(0.7);
    // The list shrinks within the Kill call, but the objects live on while they shrink away. Only
    // after that does the engine's own count drop to one.
    EXPECT_EQ(engine.Count<Character>(), 1);
}

TEST_F(CrowdTest, ChangeWarriorsAmountGrowsShrinksAndTakesShieldsAway) {
    BuildLevel(LevelOptions{.startingAmount = 5});
    engine.StepFrames(1);
    for (const auto& c : spawner->SpawnedCharacters()) c->StartBlocking(true);
    // The argument is the new total, not a difference. Asking for 5 when there are 5 changes no
    // head-count, yet the shields still go.
    crowd->ChangeWarriorsAmount(5);
    EXPECT_EQ(crowd->WarriorsAmount(), 5);
    for (const auto& c : spawner->SpawnedCharacters()) EXPECT_FALSE(c->GetHealth()->IsShielded());
    crowd->ChangeWarriorsAmount(8);
    EXPECT_EQ(crowd->WarriorsAmount(), 8);
    // A negative total ends at one soldier, the same floor that Kill keeps.
    crowd->ChangeWarriorsAmount(-3);
    EXPECT_EQ(crowd->WarriorsAmount(), 1);
}

TEST_F(CrowdTest, ADeathClosesUpTheListSoLaterSoldiersMoveToTheNextSlot) {
    BuildLevel(LevelOptions{.startingAmount = 4});
    Run();
    Steps(1);
    // A copy on purpose: the spawner's list closes up at the death, while list[2] here still means
    // the soldier who was third.
    const auto list = spawner->SpawnedCharacters();
    list[1]->GetHealth()->Kill();
    // The list is already shorter when Kill returns, with no frame in between.
    EXPECT_EQ(spawner->Spawned(), 3);
    EXPECT_EQ(spawner->SpawnedCharacters()[1], list[2]);
    Steps(1);
    NavigationAgent* agent = list[2]->GetComponent<NavigationAgent>();
    // The new slot follows from the new index: once third, now second, he heads for slot 1 on the
    // next step.
    EXPECT_EQ(agent->destination(), spots->GetSpot(1));
}

TEST_F(CrowdTest, ASecondDeathCallDuringTheShrinkDoesNothing) {
    BuildLevel(LevelOptions{.startingAmount = 3});
    engine.StepFrames(1);
    int killed = 0;
    auto count = [&](Character&) { ++killed; };
    GameAction::OnCharacterKilled.SubscribeCallable(&count);
    // Fetched before the kill, which takes the soldier off the list. No frame runs during the
    // test's remaining calls, so the object is still there for them.
    Character* c = spawner->SpawnedCharacters()[2].get();
    spawner->Kill(1);  // a gate removes it
    c->GetHealth()->Kill();  // then a trap reaches it
    c->GetHealth()->Damage(1000);  // and a blow
    c->OnCharacterDead();  // and another death call
    GameAction::OnCharacterKilled.UnsubscribeCallable(&count);
    // Four calls reach the same soldier but only the first counts: one event raised, and two of
    // three left on the Blue team.
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(registry->TeamCharacterLeft(Team::Blue), 2);
    EXPECT_TRUE(c->IsDying());
}

TEST_F(CrowdTest, AfterDeactivationTheHubNoLongerReachesTheCrowd) {
    BuildLevel();
    engine.StepFrames(1);
    // Deactivating drops the crowd's subscriptions and activating takes them up again, so the same
    // signal is ignored the first time and obeyed the second.
    crowd->gameObject().SetActive(false);
    GameAction::StartFollowingPath.Raise();
    EXPECT_FALSE(crowd->isFollowing);
    crowd->gameObject().SetActive(true);
    GameAction::StartFollowingPath.Raise();
    EXPECT_TRUE(crowd->isFollowing);
    GameAction::OnLevelFailed.Raise();
    EXPECT_FALSE(crowd->isFollowing);
}

TEST_F(CrowdTest, ProgressIsZeroAtTheStartAndOneAtOrBeyondTheEnd) {
    BuildLevel(LevelOptions{.startingAmount = 1});
    engine.StepFrames(1);
    EXPECT_FLOAT_EQ(crowd->OnTrackProgress(), 0.0f);
    // Moves only the object and leaves traveledDistance alone, so progress must come from the
    // position. The path is 40 long: z 20 gives 0.5, and 55 is held at 1.
    crowd->gameObject().SetPosition(Vec3(0, 0, 20));
    EXPECT_NEAR(crowd->OnTrackProgress(), 0.5f, 1e-3f);
    for (float z : {40.0f, 55.0f}) {
        crowd->gameObject().SetPosition(Vec3(0, 0, z));
        EXPECT_FLOAT_EQ(crowd->OnTrackProgress(), 1.0f) << z;
    }
}

TEST_F(CrowdTest, AFightStopsTheCrowdAOneSidedOneDoesNotAndTheEndRegroupsNearTheFight) {
    BuildLevel(LevelOptions{.startingAmount = 3});
    CharactersSpawner& squad = Squad(2, 20.0f);
    Run();
    Steps(50);
    CharactersGroup& own = *spawner->group();
    CharactersGroup& enemies = *squad.group();
    // True when each soldier of the group may attack and has the given group as its enemy; with
    // null, when none may attack and none has an enemy. It is also true of an empty group.
    auto fighting = [](CharactersGroup& g, CharactersGroup* against) {
        for (const auto& c : g.Characters) {
            const WarriorBehaviour* w = c->GetComponent<WarriorBehaviour>();
            if (w->CanAttack() != (against != nullptr) || w->EnemyGroup() != against) return false;
        }
        return true;
    };
    log::LogCapture log;

    // Only the enemies are set to fight: they target the crowd, whose own soldiers get no enemy
    // and keep running.
    crowd->Fight_OneSided(enemies);
    EXPECT_TRUE(crowd->isFollowing);
    EXPECT_TRUE(fighting(enemies, &own));
    EXPECT_TRUE(fighting(own, nullptr));
    EXPECT_FALSE(log.Contains("FIGHT"));

    crowd->Fight(enemies);
    EXPECT_TRUE(log.Contains(log::Level::Info, "FIGHT"));
    EXPECT_FALSE(crowd->isFollowing);
    EXPECT_TRUE(fighting(own, &enemies));
    const float stoppedAt = crowd->traveledDistance;
    // 20 steps would carry a running crowd 0.4 units, enough to show up in the comparison.
    Steps(20);
    EXPECT_FLOAT_EQ(crowd->traveledDistance, stoppedAt);

    // The fight drew the crowd on to z = 12: it takes up the path there.
    own.Characters[0]->IsTargeted = true;
    own.AveragedPos->SetPosition(Vec3(1.5f, 0, 12));
    crowd->StopFight();
    EXPECT_TRUE(log.Contains(log::Level::Info, "STOP FIGHT"));
    EXPECT_TRUE(crowd->isFollowing);
    EXPECT_TRUE(fighting(own, nullptr));
    EXPECT_FALSE(own.Characters[0]->IsTargeted);
    // The crowd had run only about 1 unit, so the 12 comes from the group's marker, taken to the
    // nearest place on the path; its 1.5 sideways does not count. StopFight also advances one step
    // within the call, giving 12 + 1 x 0.02 = 12.02.
    EXPECT_NEAR(crowd->traveledDistance, 12.0f + crowd->movementSpeed * engine.clock().deltaTime, 1e-3f);
    EXPECT_NEAR(crowd->gameObject().position().z, crowd->traveledDistance, 1e-3f);
}

TEST_F(CrowdTest, AnotherSpawnersDeathLeavesTheListAndEnemiesKeepTheirTemplateSpeeds) {
    BuildLevel(LevelOptions{.startingAmount = 3});
    CharactersSpawner& squad = Squad(2, 20.0f);
    engine.StepFrames(1);
    // Copied, so it can be compared with the live list after the enemy's death.
    const auto before = spawner->SpawnedCharacters();
    squad.SpawnedCharacters()[1]->GetHealth()->Kill();
    EXPECT_EQ(spawner->SpawnedCharacters(), before);
    EXPECT_EQ(squad.Spawned(), 1);
    // Spawned with speed -1: the template's speeds stay, and no follower rule touches a Red agent.
    Character* red = squad.SpawnedCharacters()[0].get();
    EXPECT_FLOAT_EQ(red->Follower()->maxSpeed, 3.5f);
    Steps(20);
    // Checked again after 20 steps, since a Blue agent's speed is rewritten by its follower as it
    // runs.
    EXPECT_FLOAT_EQ(red->GetComponent<NavigationAgent>()->speed, 3.5f);
}

TEST_F(CrowdTest, ABlueFollowerSlowsNearItsDestinationAndAPushIsForGood) {
    BuildLevel(LevelOptions{.startingAmount = 1});
    engine.StepFrames(1);
    Character* soldier = spawner->SpawnedCharacters()[0].get();
    FollowingCharacter* f = soldier->Follower();
    NavigationAgent* agent = soldier->GetComponent<NavigationAgent>();
    EXPECT_TRUE(agent->enabled());
    f->SetSpeed(10.0f);
    EXPECT_FLOAT_EQ(f->minSpeed, 2.0f);
    const Vec3 at = soldier->gameObject().position();
    f->MoveToward(at + Vec3(0, 0, 1.5f));
    // Called directly, so the speed is worked out without a frame moving the soldier and changing
    // the distance.
    f->FixedUpdate();
    // At 1.5 units the speed is halfway between the lowest and the highest: 2 + 8 x 0.5 = 6. At 5
    // units, below, it is the full 10.
    EXPECT_NEAR(agent->speed, 2.0f + 8.0f * 0.5f, 0.1f);
    f->MoveToward(at + Vec3(0, 0, 5.0f));
    f->FixedUpdate();
    EXPECT_FLOAT_EQ(agent->speed, 10.0f);

    soldier->Push(Vec3(0, 0, 200.0f), soldier->gameObject().position() + Vec3(0, 0.9f, 0));
    EXPECT_TRUE(f->IsPushed());
    // The agent has to let go of the soldier before physics can move him, so the push turns it off
    // and makes the body dynamic, with rotation frozen to keep him upright.
    EXPECT_FALSE(agent->enabled());
    RigidBody* body = soldier->GetComponent<RigidBody>();
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(body->useGravity);
    EXPECT_TRUE(body->freezeRotationX && body->freezeRotationY && body->freezeRotationZ);
    // Kept to show that a pushed soldier ignores a new target: SetTarget leaves the destination as
    // it was.
    const Vec3 destination = agent->destination();
    soldier->SetTarget(Vec3(3, 0, 3));
    EXPECT_EQ(agent->destination(), destination);
    Steps(1);
    const float kicked = body->velocity().z;
    // 200 x 0.02 / 1 = 4 units a second.
    EXPECT_NEAR(kicked, 200.0f * 0.02f, 0.5f);  // one step's worth of the force, mass 1
    Steps(5);
    EXPECT_LE(body->velocity().z, kicked + 1e-3f);  // never pushed again
}

TEST_F(CrowdTest, WithTheRegroupFlagTheFormationLiesOnTheTrackFlatOrUpARamp) {
    BuildLevel(LevelOptions{.length = 60.0f, .startingAmount = 1});
    crowd->alternativeRegroup = true;
    Run();
    // The same crowd goes on from the flat track to the ramp, so the second pass also shows that a
    // rebuilt path is taken up in mid-run.
    for (const bool ramp : {false, true}) {
        SCOPED_TRACE(ramp ? "ramp" : "flat");
        if (ramp) {
            path->points = {Vec3(0, 0, 0), Vec3(0, 10, 40)};  // about 14 degrees up
            path->Rebuild();
        }
        Steps(25);
        const Vec3 up = crowd->gameObject().up();
        const Vec3 along = path->path().DirectionAtDistance(crowd->traveledDistance);
        EXPECT_NEAR(glm::dot(up, along), 0.0f, 1e-3f);  // tilted with the track, not across it
        // Up is square to both the track's direction and the path's normal, so the formation's
        // plane holds them both and leans neither along nor across the track.
        EXPECT_NEAR(glm::dot(up, path->path().NormalAtDistance(crowd->traveledDistance)), 0.0f, 1e-3f);
        // The ramp rises 10 over 40, so up.y is 40 / 41.23, about 0.97: above 0.95, but well short
        // of the flat track's limit.
        EXPECT_GT(up.y, ramp ? 0.95f : 0.9999f);
        const Vec3 anchor = crowd->gameObject().position();
        // A slot lies in the formation's plane when its offset from the anchor has no part along
        // up. The 40 slots reach far beyond the single soldier present, so the whole layout is
        // checked.
        for (int i = 1; i <= 40; ++i) EXPECT_NEAR(glm::dot(spots->GetSpot(i) - anchor, up), 0.0f, 1e-3f) << i;
    }
}
