// Traps: kills and throws that reach a character once, holes, catapults, fire walls and their timer,
// the interval player and the body force.

#include "game/combat/Health.h"
#include "game/obstacles/BodyForceModifier.h"
#include "game/obstacles/CharacterTrigger.h"
#include "game/obstacles/Hole.h"
#include "game/obstacles/PushCharacter.h"
#include "game/obstacles/TimedIntervalEventPlayer.h"
#include "game/obstacles/Trap.h"
#include "game/obstacles/TrapTimer.h"
#include "game/obstacles/Trap_Catapult.h"
#include "game/obstacles/FireWallFlames.h"
#include "game/obstacles/Trap_FireWall.h"
#include "obstacle_fixture.h"
#include "platform/animation/animation.h"
#include "platform/content/content.h"
#include "platform/animation/particles.h"
#include "platform/render/render.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace phx;
using phx::test::LevelOptions;
using phx::test::ObstacleFixture;

namespace {

class TrapTest : public ObstacleFixture {
protected:
    TrapTest() {
        GameAction::OnCharacterKilled.SubscribeCallable(&countKill);
        engine.SetHeadlessFrameTime(0.02f);
    }
    ~TrapTest() override { GameAction::OnCharacterKilled.UnsubscribeCallable(&countKill); }

    void Level() { BuildLevel(LevelOptions{.crowd = false}); }

    Character& Soldier(Vec3 at, bool enemy = false) {
        GameObject& o = engine.Instantiate(enemy ? RedSoldier() : BlueSoldier(), at, IdentityRotation());
        return *o.GetComponent<Character>();
    }
    static RigidBody& BodyOf(Character& c) { return *c.GetComponent<RigidBody>(); }
    // By slot: a soldier's object is gone 0.6 s after its death, its slot number stays.
    int KillsOf(SlotId slot) const {
        int n = 0;
        for (SlotId id : killed) n += id == slot;
        return n;
    }

    // A trigger volume at `at` that passes the characters entering it to `wire`.
    CharacterTrigger& Volume(GameObject& o, Vec3 size) {
        auto& box = o.AddComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = size;
        return o.AddComponent<CharacterTrigger>();
    }

    std::vector<SlotId> killed;
    struct Counter {
        TrapTest* self;
        void operator()(Character& c) const { self->killed.push_back(c.slot()); }
    } countKill{this};
};

TEST_F(TrapTest, EveryKillingObstacleKillsACharacterOnceAndSkipsTheDying) {
    Level();
    Character& alive = Soldier(Vec3(0, 0, 5));
    const SlotId aliveId = alive.slot();
    Character& dead = Soldier(Vec3(2, 0, 5));
    const SlotId deadId = dead.slot();
    Character& thrown = Soldier(Vec3(-2, 0, 5));
    const SlotId thrownId = thrown.slot();
    GameObject* bare = nullptr;
    Trap* trap = nullptr;
    PushCharacter* pusher = nullptr;
    engine.Build([&] {
        GameObject& t = engine.CreateObject("Trap", nullptr);
        trap = &t.AddComponent<Trap>();
        pusher = &t.AddComponent<PushCharacter>();
        pusher->force = 25000.0f;
        bare = &engine.CreateObject("No Health");
    });
    Character& noHealth = bare->AddComponent<Character>();
    const SlotId noHealthId = noHealth.slot();
    engine.StepFrames(1);
    dead.GetHealth()->Kill();
    pusher->Push(thrown);
    engine.StepFrames(1);
    const Vec3 thrownVelocityBefore = BodyOf(thrown).velocity();
    killed.clear();

    trap->Kill(alive);
    trap->Kill(alive);
    trap->Kill(dead);
    trap->Kill(thrown);  // a thrown soldier then meets a fire wall
    trap->Kill(noHealth);
    pusher->Push(thrown);  // and another throw: no force, no second death
    pusher->Push(dead);
    engine.StepFrames(1);

    EXPECT_EQ(KillsOf(aliveId), 1);
    EXPECT_EQ(KillsOf(deadId), 0);
    EXPECT_EQ(KillsOf(thrownId), 0);
    EXPECT_EQ(KillsOf(noHealthId), 0);
    EXPECT_TRUE(BodyOf(dead).isKinematic);
    // The second throw added nothing sideways (this throw's force adds 10 units/s; contacts with the
    // floor and neighbours a few hundredths).
    EXPECT_NEAR(BodyOf(thrown).velocity().x, thrownVelocityBefore.x, 0.3f);
    EXPECT_NEAR(BodyOf(thrown).velocity().z, thrownVelocityBefore.z, 0.3f);
}

TEST_F(TrapTest, APushThrowsAlongItsDirectionOrTowardsTheCentreAndAlwaysKills) {
    Level();
    struct Case {
        const char* what;
        float force;
        Vec3 direction;
        bool towardsCenter;
        Vec3 characterAt;  // the pusher stands at (0, 0, 10), turned to face -x, scaled (2, 1, 1)
        Vec3 expected;  // the force, before the step-length factor
    };
    const Case cases[] = {
        {"local up", 5000.0f, Vec3(0, 1, 0), false, Vec3(3, 0, 10), Vec3(0, 5000, 0)},
        // Local +z faces world -x; local +x, scaled by 2, points to world +z.
        {"local forward", 5000.0f, Vec3(0, 0, 1), false, Vec3(3, 0, 10), Vec3(-5000, 0, 0)},
        {"scaled diagonal", 5000.0f, Vec3(0.5f, 0, 0.5f), false, Vec3(3, 0, 10), Vec3(-2236.07f, 0, 4472.14f)},
        {"towards the centre", 2500.0f, Vec3(0, 1, 0), true, Vec3(4, 0, 10), Vec3(-2500, 0, 0)},
        {"at the centre", 2500.0f, Vec3(0, 1, 0), true, Vec3(0, 0, 10), Vec3(0)},
        {"no force", 0.0f, Vec3(0, 1, 0), false, Vec3(3, 0, 10), Vec3(0)},
        {"no direction", 4000.0f, Vec3(0, 0.000001f, 0), false, Vec3(3, 0, 10), Vec3(0)},
    };
    PushCharacter* pusher = nullptr;
    engine.Build([&] {
        GameObject& p = engine.CreateObject("Pusher");
        p.SetPose(Vec3(0, 0, 10), LookRotation(Vec3(-1, 0, 0)));
        p.SetLocalScale(Vec3(2, 1, 1));
        pusher = &p.AddComponent<PushCharacter>();
    });
    float apart = 0.0f;  // each case further up the track, clear of the bodies thrown before
    for (const auto& c : cases) {
        apart += 10.0f;
        pusher->gameObject().SetPosition(Vec3(0, 0, 10 + apart));
        const Vec3 at = c.characterAt + Vec3(0, 0, apart);
        pusher->force = c.force;
        pusher->direction = c.direction;
        pusher->towardsCenter = c.towardsCenter;
        const Vec3 f = pusher->ForceFor(at) / engine.clock().fixedDeltaTime;
        EXPECT_NEAR(f.x, c.expected.x, 0.05f) << c.what;
        EXPECT_NEAR(f.y, c.expected.y, 0.05f) << c.what;
        EXPECT_NEAR(f.z, c.expected.z, 0.05f) << c.what;
        Character& target = Soldier(at);
        const SlotId targetId = target.slot();
        engine.StepFrames(1);
        killed.clear();
        pusher->Push(target);
        EXPECT_EQ(KillsOf(targetId), 1) << c.what;
        EXPECT_FALSE(BodyOf(target).isKinematic) << c.what;
        engine.StepFrames(1);
        // The body took the force over one step: force × step ÷ mass, the force itself being scaled by
        // the step already (contacts take a little off); none sideways for a throw of no force.
        const float step = engine.clock().fixedDeltaTime;
        const Vec3 v = BodyOf(target).velocity();
        const Vec3 dv = c.expected * step * step / BodyOf(target).mass;
        EXPECT_NEAR(v.x, dv.x, 0.3f) << c.what;
        EXPECT_NEAR(v.z, dv.z, 0.3f) << c.what;
    }
}

TEST_F(TrapTest, ACharacterTriggerPassesCharactersOfItsLayersOnly) {
    Level();
    struct Case {
        LayerMask mask;
        bool blue, red;
    };
    const Case cases[] = {
        {0, true, true},
        {GameLayers::Mask(GameLayers::Character), true, false},
        {GameLayers::Mask(GameLayers::Enemy), false, true},
        {GameLayers::Mask(GameLayers::Obstacle), false, false},
    };
    float z = 0.0f;
    for (const auto& c : cases) {
        z += 6.0f;
        std::vector<SlotId> entered;
        CharacterTrigger* trigger = nullptr;
        engine.Build([&] {
            GameObject& o = engine.CreateObject("Zone");
            o.SetPosition(Vec3(0, 1, z));
            trigger = &Volume(o, Vec3(4, 2, 2));
            trigger->characterLayer = c.mask;
            // A loose body without a character raises nothing.
            GameObject& crate = engine.CreateObject("Crate");
            crate.SetPosition(Vec3(0, 1, z));
            crate.AddComponent<BoxCollider>();
            crate.AddComponent<RigidBody>().isKinematic = true;
        });
        trigger->OnCharacterEnter.AddListener([&](Character& ch) { entered.push_back(ch.slot()); });
        Character& blue = Soldier(Vec3(-1, 0, z));
        Character& red = Soldier(Vec3(1, 0, z), true);
        engine.StepFrames(1);
        std::vector<SlotId> expected;
        if (c.blue) expected.push_back(blue.slot());
        if (c.red) expected.push_back(red.slot());
        std::sort(entered.begin(), entered.end(), [](SlotId a, SlotId b) { return a.index < b.index; });
        std::sort(expected.begin(), expected.end(), [](SlotId a, SlotId b) { return a.index < b.index; });
        EXPECT_EQ(entered, expected) << "mask " << c.mask;
    }
}

TEST_F(TrapTest, AHoleThrowsEachSoldierOfTheCrowdThatRunsIntoItOnce) {
    BuildCrowdLevel(LevelOptions{.length = 60.0f, .startingAmount = 12});
    crowd->movementSpeed = 5.0f;
    PushCharacter* pusher = nullptr;
    engine.Build([&] {
        GameObject& hole = engine.CreateObject("Hole");
        hole.SetLayer(GameLayers::Obstacle);
        hole.SetPosition(Vec3(0, 0.5f, 15));
        CharacterTrigger& trigger = Volume(hole, Vec3(12, 1, 1));
        pusher = &hole.AddComponent<PushCharacter>();
        pusher->force = 20000.0f;
        pusher->towardsCenter = true;
        hole.AddComponent<Hole>();
        trigger.OnCharacterEnter.AddCall(hole, "Hole", "Kill", std::nullopt, "test hole");
    });
    Run();
    Steps(200);
    // The whole crowd ran over a hole as wide as the track: all thrown, each once, the last
    // soldier too.
    EXPECT_EQ(crowd->WarriorsAmount(), 0);
    EXPECT_EQ(killed.size(), 12u);
    std::vector<SlotId> unique = killed;
    std::sort(unique.begin(), unique.end(), [](SlotId a, SlotId b) { return a.index < b.index; });
    EXPECT_EQ(std::unique(unique.begin(), unique.end()) - unique.begin(), 12);
}

class CatapultTest : public TrapTest {
protected:
    Trap_Catapult& Catapult(Vec3 at) {
        Trap_Catapult* c = nullptr;
        engine.Build([&] {
            GameObject& o = engine.CreateObject("Catapult");
            o.SetLayer(GameLayers::Obstacle);
            o.SetPosition(at);
            o.AddComponent<PushCharacter>().force = 20000.0f;
            GameObject& plate = engine.CreateObject("Plate", &o);
            auto& box = plate.AddComponent<BoxCollider>();
            box.isTrigger = true;
            box.center = Vec3(0, 0.5f, 0);
            o.AddComponent<Animator>().controllerFile =
                Content::LoadSharedAsset<AnimatorControllerAsset>("animation/catapult");
            c = &o.AddComponent<Trap_Catapult>();
        });
        return *c;
    }
    Animator& AnimatorOf(Trap_Catapult& c) { return *c.GetComponent<Animator>(); }
    bool InShoot(Trap_Catapult& c) { return AnimatorOf(c).currentStateName() == "Shoot"; }
};

TEST_F(CatapultTest, TwoTriggersWithinTheDelayFireOnceAndThrowOnlyWhoStandsOnThePlate) {
    Level();
    Trap_Catapult& catapult = Catapult(Vec3(0, 0, 10));
    Character& on = Soldier(Vec3(0.5f, 0, 10.5f));
    const SlotId onId = on.slot();
    Character& off = Soldier(Vec3(4, 0, 10));
    const SlotId offId = off.slot();
    engine.StepSeconds(0.5);  // past the recovery after the level's start
    killed.clear();
    catapult.TriggerCatapult();
    engine.StepSeconds(0.04);
    catapult.TriggerCatapult();  // pending: ignored
    EXPECT_TRUE(catapult.isTriggered());
    engine.StepSeconds(0.1);
    EXPECT_FALSE(catapult.isTriggered());
    EXPECT_EQ(killed, std::vector<SlotId>{onId});
    EXPECT_EQ(KillsOf(offId), 0);
    EXPECT_TRUE(InShoot(catapult));
    engine.StepSeconds(0.1);
    EXPECT_GT(BodyOf(on).velocity().y, 1.0f);  // flying
}

TEST_F(CatapultTest, AShotRefusedWhileTheArmMovesIsRetriedAndAnEmptyPlateStillShoots) {
    Level();
    Trap_Catapult& catapult = Catapult(Vec3(0, 0, 10));
    engine.StepSeconds(0.5);
    // Nobody on the plate: the shot plays, stamps its time and re-arms.
    catapult.TriggerCatapult();
    engine.StepSeconds(0.15);
    EXPECT_FALSE(catapult.isTriggered());
    EXPECT_TRUE(InShoot(catapult));
    EXPECT_LT(catapult.ShootDelay(), 0.1f);
    // Triggered again while the arm swings (its clip lasts 1 s): the shot waits, then fires.
    Character& on = Soldier(Vec3(0, 0, 10));
    const SlotId onId = on.slot();
    engine.StepSeconds(0.2);
    killed.clear();
    catapult.TriggerCatapult();
    engine.StepSeconds(0.3);
    EXPECT_TRUE(catapult.isTriggered());
    EXPECT_EQ(KillsOf(onId), 0);
    engine.StepSeconds(1.0);
    EXPECT_FALSE(catapult.isTriggered());
    EXPECT_EQ(KillsOf(onId), 1);
    // And it goes on working.
    Character& next = Soldier(Vec3(0, 0, 10));
    const SlotId nextId = next.slot();
    engine.StepSeconds(1.5);
    catapult.TriggerCatapult();
    engine.StepSeconds(0.15);
    EXPECT_EQ(KillsOf(nextId), 1);
}

class TimerTest : public TrapTest {
protected:
    TrapTimer& Timer(float delay, float on, float off, bool onStart = true) {
        TrapTimer* t = nullptr;
        engine.Build([&] {
            GameObject& o = engine.CreateObject("Timer");
            t = &o.AddComponent<TrapTimer>();
            t->initialDelay = delay;
            t->enableTime = on;
            t->disableTime = off;
            t->enableOnStart = onStart;
        });
        t->OnTrapEnabled.AddListener([this, t] { events.push_back({t->engine().clock().time, 'E'}); });
        t->OnTrapDisabled.AddListener([this, t] { events.push_back({t->engine().clock().time, 'D'}); });
        return *t;
    }
    std::string Trace(double from = -1.0) const {
        std::string s;
        for (const auto& e : events)
            if (e.time > from) s += e.kind;
        return s;
    }
    struct Event {
        double time;
        char kind;
    };
    std::vector<Event> events;
};

TEST_F(TimerTest, PhasesFollowTheDelayAndTheTwoLengths) {
    Level();
    engine.SetHeadlessFrameTime(0.01f);
    TrapTimer& timer = Timer(0.5f, 0.3f, 0.2f);
    engine.StepFrames(1);  // the timer starts here
    const double start = engine.clock().time;
    engine.StepSeconds(1.55);
    ASSERT_EQ(Trace(), "EDEDE");
    // The delayed start fires in the first frame at or after its time; each change after it is exact
    // to the frame.
    const double expected[] = {0.5, 0.8, 1.0, 1.3, 1.5};
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_NEAR(events[i].time - start, expected[i], 0.0201) << i;
    EXPECT_TRUE(timer.isEnabledPhase());
    // A long frame catches up without drifting: the changes due at 1.8 and 2.0 come in one frame,
    // and the one due at 2.3 comes on time.
    while (engine.clock().time < start + 1.79) engine.StepFrames(1);
    ASSERT_EQ(Trace(start + 1.56), "");
    engine.SetHeadlessFrameTime(0.33f);  // a frame as long as the engine allows
    engine.StepFrames(1);
    EXPECT_EQ(Trace(start + 1.56), "DE");
    engine.SetHeadlessFrameTime(0.01f);
    while (engine.clock().time < start + 2.28) engine.StepFrames(1);
    EXPECT_EQ(Trace(start + 1.56), "DE");
    engine.StepFrames(3);
    EXPECT_EQ(Trace(start + 1.56), "DED");
}

TEST_F(TimerTest, PhasesOfNoLengthSwitchTogetherOnceAFrame) {
    Level();
    Timer(0.0f, 0.0f, 1.0f);
    engine.StepFrames(2);
    ASSERT_EQ(Trace(), "ED");
    EXPECT_EQ(events[0].time, events[1].time);
    events.clear();
    Timer(0.0f, 0.0f, 0.0f);  // 0/0
    engine.StepFrames(1);
    events.clear();
    engine.StepFrames(3);
    EXPECT_EQ(Trace(), "EDEDED");
}

TEST_F(TimerTest, TinyOrNegativePeriodsRaiseABoundedNumberOfEventsPerFrame) {
    Level();
    struct Case {
        float on, off;
    };
    const Case cases[] = {{1e-10f, 1e-10f}, {-1.0f, -1.0f}, {1e-10f, 0.0f}, {1e-30f, 1e-30f}};
    for (const auto& c : cases) {
        events.clear();
        TrapTimer& t = Timer(0.0f, c.on, c.off);
        engine.StepFrames(5);
        EXPECT_GT(events.size(), 0u) << c.on;
        EXPECT_LE(events.size(), 5u * (TrapTimer::kMaxChangesPerUpdate + 1)) << c.on;
        t.StopTimer();
    }
}

TEST_F(TimerTest, StartAndStopAreIdempotentAndAStopDuringTheDelayCancelsTheStart) {
    Level();
    TrapTimer& timer = Timer(0.5f, 1.0f, 1.0f, false);
    engine.StepSeconds(1.0);
    EXPECT_EQ(Trace(), "");
    timer.StopTimer();  // stopped already: nothing
    timer.StartTimer();
    timer.StartTimer();  // running: nothing
    engine.StepSeconds(0.3);
    timer.StopTimer();  // within the delay
    engine.StepSeconds(2.0);
    EXPECT_EQ(Trace(), "");
    EXPECT_FALSE(timer.isPlaying());
    // A new start waits the delay again and begins enabled.
    timer.StartTimer();
    engine.StepSeconds(0.4);
    EXPECT_EQ(Trace(), "");
    engine.StepSeconds(0.2);
    EXPECT_EQ(Trace(), "E");
    // Stopped in the enabled phase: no event, and it stays there.
    timer.StopTimer();
    engine.StepSeconds(3.0);
    EXPECT_EQ(Trace(), "E");
    // Stopped and started again within the delay: the first start is gone, the second waits its
    // whole delay.
    events.clear();
    timer.StartTimer();
    engine.StepSeconds(0.3);
    timer.StopTimer();
    engine.StepSeconds(0.1);
    timer.StartTimer();
    engine.StepSeconds(0.3);  // past where the first start was due
    EXPECT_EQ(Trace(), "");
    engine.StepSeconds(0.25);
    EXPECT_EQ(Trace(), "E");
}

TEST_F(TrapTest, AFireWallKillsSoldiersAlreadyInsideWhenItComesOnAndFollowsItsFlames) {
    Level();
    Trap_FireWall* wall = nullptr;
    BoxCollider* volume = nullptr;
    ParticleEffect* flames = nullptr;
    engine.Build([&] {
        GameObject& o = engine.CreateObject("Fire Wall");
        o.SetLayer(GameLayers::Obstacle);
        o.SetPosition(Vec3(0, 1, 10));
        CharacterTrigger& trigger = Volume(o, Vec3(6, 2, 2));
        volume = o.GetComponent<BoxCollider>();
        volume->SetEnabled(false);
        o.AddComponent<Trap>();
        trigger.OnCharacterEnter.AddCall(o, "Trap", "Kill", std::nullopt, "test wall");
        flames = &o.AddComponent<ParticleEffect>();
        flames->playOnAwake = false;
        auto& timer = o.AddComponent<TrapTimer>();
        timer.enableOnStart = false;
        timer.initialDelay = 0.5f;
        timer.enableTime = 1.0f;
        timer.disableTime = 1.0f;
        wall = &o.AddComponent<Trap_FireWall>();
        wall->trapCollider = *volume;
        wall->trapParticles = *flames;
        timer.OnTrapEnabled.AddCall(o, "Trap_FireWall", "EnableWall", std::nullopt, "test wall");
        timer.OnTrapDisabled.AddCall(o, "Trap_FireWall", "DisableWall", std::nullopt, "test wall");
    });
    Character& inside = Soldier(Vec3(0, 0, 10));
    const SlotId insideId = inside.slot();
    Character& thrown = Soldier(Vec3(1, 0, 10));
    const SlotId thrownId = thrown.slot();
    engine.StepFrames(2);
    thrown.Push(Vec3(0), thrown.gameObject().position());  // thrown earlier by a hole, dying
    thrown.OnCharacterDead();
    killed.clear();
    GameAction::OnLevelStart.Raise();
    engine.StepSeconds(0.6);  // flames at 0.5, the volume not yet
    EXPECT_TRUE(flames->isEmitting());
    EXPECT_FALSE(volume->enabled());
    EXPECT_EQ(KillsOf(insideId), 0);
    engine.StepSeconds(0.15);
    EXPECT_TRUE(volume->enabled());
    EXPECT_EQ(KillsOf(insideId), 1);
    EXPECT_EQ(KillsOf(thrownId), 0);
    engine.StepSeconds(1.0);  // flames out at 1.5, the volume at 1.7
    EXPECT_FALSE(flames->isEmitting());
    EXPECT_FALSE(volume->enabled());
}

TEST_F(TrapTest, TheIntervalPlayerRaisesOnTimeAndBoundsShortIntervals) {
    Level();
    struct Case {
        float interval, delay, frame;
        int frames;
        int minRaises, maxRaises;
    };
    const Case cases[] = {
        {0.5f, 1.0f, 0.01f, 205, 3, 3},  // at 1.0, 1.5 and 2.0 after its first frame
        {0.0f, 0.0f, 0.02f, 10, 10, 10},  // once a frame
        {-2.0f, 0.0f, 0.02f, 10, 10, 10},
        {1e-10f, 0.0f, 0.02f, 10, 10, 10 * TimedIntervalEventPlayer::kMaxRaisesPerUpdate},
        {0.05f, 0.0f, 0.3f, 2, 7, 7},  // long frames catch up: 0, 0.05, ... 0.3 within the cap
    };
    for (const auto& c : cases) {
        engine.SetHeadlessFrameTime(c.frame);
        TimedIntervalEventPlayer* player = nullptr;
        engine.Build([&] {
            GameObject& o = engine.CreateObject("Player");
            player = &o.AddComponent<TimedIntervalEventPlayer>();
            player->interval = c.interval;
            player->initialDelay = c.delay;
        });
        int raised = 0;
        player->eventToInvoke.AddListener([&] { ++raised; });
        engine.StepFrames(c.frames);
        EXPECT_GE(raised, c.minRaises) << c.interval;
        EXPECT_LE(raised, c.maxRaises) << c.interval;
        engine.Destroy(player->gameObject());
        engine.StepFrames(1);
    }
}

TEST_F(TrapTest, TheBodyForceModifierPushesADynamicBodyForOneStep) {
    Level();
    BodyForceModifier* modifier = nullptr;
    RigidBody* body = nullptr;
    engine.Build([&] {
        modifier = &engine.CreateObject("Launcher").AddComponent<BodyForceModifier>();
        GameObject& ball = engine.CreateObject("Ball");
        ball.SetPosition(Vec3(0, 20, 0));
        ball.AddComponent<SphereCollider>();
        body = &ball.AddComponent<RigidBody>();
        body->useGravity = false;
        body->mass = 2.0f;
    });
    engine.StepFrames(1);
    modifier->Modify(body->gameObject());
    modifier->Modify(engine.CreateObject("Nothing"));  // no body: nothing
    engine.StepFrames(1);
    const float step = engine.clock().fixedDeltaTime;
    const Vec3 expected = glm::normalize(Vec3(0, 1, -0.6f)) * 12000.0f * step * step / 2.0f;
    EXPECT_NEAR(body->velocity().y, expected.y, 1e-3f);
    EXPECT_NEAR(body->velocity().z, expected.z, 1e-3f);
    modifier->direction = Vec3(0);
    EXPECT_EQ(modifier->Force(), Vec3(0));
}

}  // namespace

// The fire wall's flames follow its particle effect: up while it plays, gone when it has stopped.
TEST(FireWallFlamesTest, TheFlamesRiseWhileTheWallBurnsAndSinkAway) {
    Engine engine;
    ParticleEffect* effect = nullptr;
    std::vector<MeshRenderer*> flames;
    engine.Build([&] {
        GameObject& wall = engine.CreateObject("Fire Wall");
        effect = &wall.AddComponent<ParticleEffect>();
        effect->playOnAwake = false;
        GameObject& holder = engine.CreateObject("Flames", &wall);
        holder.AddComponent<FireWallFlames>().source = *effect;
        for (int i = 0; i < 2; ++i) {
            auto& r = engine.CreateObject("Flame", &holder).AddComponent<MeshRenderer>();
            r.mesh = PrimitiveMesh::Cone;
            flames.push_back(&r);
        }
    });
    engine.StepFrames(2);
    for (MeshRenderer* f : flames) EXPECT_FALSE(f->enabled()) << "no flames while the wall is off";
    effect->Play(true);
    engine.StepFrames(20);  // a third of a second: past the rise
    for (MeshRenderer* f : flames) {
        EXPECT_TRUE(f->enabled());
        EXPECT_GT(f->gameObject().localScale().y, 0.5f);
    }
    effect->Stop(true, true);
    engine.StepFrames(20);
    for (MeshRenderer* f : flames) EXPECT_FALSE(f->enabled());
}
