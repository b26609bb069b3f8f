// The cannon: a ball's arc in time, its arrival, and the blast.

#include "game/combat/Health.h"
#include "game/obstacles/CannonBallBehaviour.h"
#include "game/obstacles/CannonBehaviour.h"
#include "game/obstacles/ProjectileMovement.h"
#include "obstacle_fixture.h"

#include <cmath>
#include <vector>

using namespace phx;
using phx::test::LevelOptions;
using phx::test::ObstacleFixture;

namespace {

// Fires cannon balls on a headless engine and checks their path, their arrival and whom the blast
// kills. Ball supplies a template whose arrival event calls Explode, and the fixture's Cannon
// places a cannon and its target for a chosen flight time. A test then fires, steps frames of a
// fixed length and compares positions and deaths. Arrival alone sets off the blast, so the tests
// of the blast rest on the timing of the flight.
const Template& Ball() {
    static const Template t{"Cannon Ball", [](Engine& e, GameObject* parent) -> GameObject& {
                                GameObject& o = e.CreateObject("Cannon Ball", parent);
                                auto& move = o.AddComponent<ProjectileMovement>();
                                o.AddComponent<CannonBallBehaviour>();
                                // Wires the arrival to the blast by component and operation name;
                                // without this call the ball would arrive and not explode.
                                move.OnTargetReached.AddCall(o, "CannonBallBehaviour", "Explode", std::nullopt,
                                                             "test ball");
                                return o;
                            }};
    return t;
}

class CannonTest : public ObstacleFixture {
protected:
    // Builds a cannon whose shots start exactly at the muzzle; the engine owns it, and the
    // reference stays good as long as the object lives.
    CannonBehaviour& Cannon(Vec3 muzzle, Vec3 target, float time, float height = 3.0f) {
        CannonBehaviour* c = nullptr;
        engine.Build([&] {
            GameObject& o = engine.CreateObject("Cannon");
            // The body is placed before its children exist, since moving it afterwards would carry
            // the muzzle along.
            o.SetPosition(muzzle - Vec3(0, 1, 0));
            c = &o.AddComponent<CannonBehaviour>();
            GameObject& m = engine.CreateObject("Muzzle", &o);
            m.SetPosition(muzzle);
            GameObject& model = engine.CreateObject("Model", &o);
            // The target has no parent, so a test can move it without moving the cannon.
            GameObject& t = engine.CreateObject("Target");
            t.SetPosition(target);
            c->Muzzle = m;
            c->Target = t;
            c->Model = model;
            c->time = time;
            c->height = height;
            c->explosionRadius = 1.5f;
            c->enemylayer = GameLayers::Mask(GameLayers::Character);
            c->projectileTemplate = Ball();
        });
        return *c;
    }
};

TEST_F(CannonTest, AFlightOfTwoSecondsRisesToItsTopAtOneAndArrivesOnceAtTwo) {
    BuildLevel(LevelOptions{.crowd = false});
    // A quarter second is exact in binary, so 4 frames add up to exactly 1 s and 8 to exactly 2 s.
    engine.SetHeadlessFrameTime(0.25f);
    const Vec3 muzzle(-10, 2, 0), target(10, 0, 0);
    CannonBehaviour& cannon = Cannon(muzzle, target, 2.0f);
    engine.StepFrames(1);
    GameObject* ball = cannon.Fire();
    ASSERT_NE(ball, nullptr);
    const Ref<ProjectileMovement> move = ball->GetComponent<ProjectileMovement>();
    // Reads as false if the ball is destroyed, which lets the end of the test tell a destroyed
    // ball from an inactive one.
    const ObjectRef ballRef = *ball;
    int arrivals = 0;
    move->OnTargetReached.AddListener([&] { ++arrivals; });
    EXPECT_EQ(ball->position(), muzzle);
    engine.StepFrames(4);  // 1 s
    // The middle of the line, lifted by the height along the slope's upward normal.
    const Vec3 mid = (muzzle + target) * 0.5f;
    const Vec3 d = glm::normalize(target - muzzle);
    // Takes from straight up its part along the flight line, which leaves the upward normal. Here
    // the middle is (0, 1, 0) and the normal about (0.0995, 0.995, 0), so the top lies near (0.30,
    // 3.99, 0).
    const Vec3 normal = glm::normalize(Vec3(0, 1, 0) - d * d.y);
    EXPECT_NEAR(glm::length(ball->position() - (mid + normal * 3.0f)), 0.0f, 1e-3f);
    EXPECT_EQ(arrivals, 0);
    cannon.Target->SetPosition(Vec3(50, 0, 50));  // moving the target changes no flight under way
    // Seven frames make 1.75 s, one frame short of the arrival.
    engine.StepFrames(3);
    EXPECT_EQ(arrivals, 0);
    engine.StepFrames(1);  // 2 s
    EXPECT_EQ(arrivals, 1);
    ASSERT_TRUE(ballRef);
    EXPECT_FALSE(ballRef->activeInHierarchy());  // it exploded on arrival and left play
}

// A ball taken again after its blast flies and strikes as a fresh one, leaving no second crater;
// while one is in the air the next shot needs another.
TEST_F(CannonTest, AReusedBallFliesAndStrikesAsAFreshOne) {
    BuildLevel(LevelOptions{.crowd = false});
    engine.SetHeadlessFrameTime(0.25f);
    const Vec3 muzzle(-8, 2, 20), target(0, 0, 20);
    CannonBehaviour& cannon = Cannon(muzzle, target, 1.0f);
    // Static, so the builder below can count without a capture, and set to 0 separately because a
    // static keeps its value if the test runs again in the same process.
    static int craterCopies = 0;
    craterCopies = 0;
    static const Template crater{"Crater", [](Engine& e, GameObject* parent) -> GameObject& {
                                     ++craterCopies;
                                     return e.CreateObject("Crater", parent);
                                 }};
    engine.StepFrames(1);
    std::vector<Vec3> arcs[2];
    GameObject* balls[2] = {};
    for (int shot = 0; shot < 2; ++shot) {
        // Each shot gets a new victim 0.5 from the target, well inside the blast radius of 1.5, so
        // the second blast has to kill as well.
        Character& victim =
            *engine.Instantiate(BlueSoldier(), target + Vec3(0.5f, 0, 0), IdentityRotation()).GetComponent<Character>();
        engine.StepFrames(1);
        GameObject* ball = cannon.Fire();
        ASSERT_NE(ball, nullptr);
        // The template sets no crater, so it is given to the ball itself, before the flight ends.
        ball->GetComponent<CannonBallBehaviour>()->Crater = crater;
        balls[shot] = ball;
        for (int i = 0; i < 4; ++i) {
            // Recorded before the step, so the four points are those at 0, 0.25, 0.5 and 0.75 s,
            // and the last step brings the ball to the target.
            arcs[shot].push_back(ball->position());
            engine.StepFrames(1);
        }
        EXPECT_EQ(ball->position(), target) << shot;
        EXPECT_FALSE(ball->activeInHierarchy()) << shot;
        EXPECT_TRUE(victim.IsDead()) << shot;
        engine.StepSeconds(1.0);  // the dead soldier is removed
    }
    // The same object served both shots, which is what makes comparing the two arcs a test of
    // reuse.
    EXPECT_EQ(balls[0], balls[1]);
    for (std::size_t i = 0; i < arcs[0].size(); ++i)
        EXPECT_NEAR(glm::length(arcs[0][i] - arcs[1][i]), 0.0f, 1e-5f) << i;
    // The builder ran once for two blasts.
    EXPECT_EQ(craterCopies, 1);
    ASSERT_NE(engine.FindObject("Crater"), nullptr);
    EXPECT_EQ(engine.FindObject("Crater")->position(), target);

    GameObject* first = cannon.Fire();
    GameObject* second = cannon.Fire();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->activeInHierarchy());
    EXPECT_TRUE(second->activeInHierarchy());
}

TEST_F(CannonTest, ALongFrameOrNoFlightTimeLandsExactlyOnTheTargetWithoutNaN) {
    BuildLevel(LevelOptions{.crowd = false});
    struct Case {
        float time;
        float frame;
    };
    // Frames of 0.3 s pass the end of a 1 s flight, going from 0.9 to 1.2. Zero, negative and NaN
    // times give no usable duration, and 0.02 / 1e-30 is about 2e28, finite but far beyond the end
    // of the path.
    const Case cases[] = {{1.0f, 0.3f}, {0.0f, 0.02f}, {-1.0f, 0.02f}, {NAN, 0.02f}, {1e-30f, 0.02f}};
    const Vec3 target(4, 0, 3);
    for (const auto& c : cases) {
        engine.SetHeadlessFrameTime(c.frame);
        CannonBehaviour& cannon = Cannon(Vec3(0, 2, 0), target, c.time);
        engine.StepFrames(1);
        ProjectileMovement* move = nullptr;
        // NaN equals nothing, itself included, so the comparison below fails if the arrival is
        // never reported.
        Vec3 landed(NAN);
        {
            GameObject* ball = cannon.Fire();
            move = ball->GetComponent<ProjectileMovement>();
            // Where the ball stands when it arrives (its explosion removes it at the end of the frame).
            move->OnTargetReached.AddListener([&landed, ball] { landed = ball->position(); });
        }
        engine.StepFrames(4);  // 1.2 s of the long frames
        EXPECT_EQ(landed, target) << c.time;
    }
}

TEST_F(CannonTest, TheBlastKillsCharactersWithinItsRadiusOnItsLayersOnce) {
    BuildLevel(LevelOptions{.crowd = false});
    engine.SetHeadlessFrameTime(0.02f);
    const Vec3 target(0, 0, 20);
    CannonBehaviour& cannon = Cannon(Vec3(-8, 2, 20), target, 0.5f);
    auto soldier = [&](Vec3 at, bool enemy) -> Character& {
        return *engine.Instantiate(enemy ? RedSoldier() : BlueSoldier(), at, IdentityRotation())
                    .GetComponent<Character>();
    };
    // At 0.8 this one is inside the radius of 1.5, the next at 3.0 is outside. The enemy also
    // stands at 0.8, so distance is not what spares it.
    Character& near = soldier(target + Vec3(0.8f, 0, 0), false);
    Character& far = soldier(target + Vec3(3.0f, 0, 0), false);
    Character& enemy = soldier(target + Vec3(-0.8f, 0, 0), true);
    Character& dying = soldier(target + Vec3(0, 0, 0.8f), false);
    // A character whose only collider sits on a child.
    GameObject* childOnly = nullptr;
    engine.Build([&] {
        childOnly = &engine.CreateObject("Child Collider Character");
        childOnly->SetLayer(GameLayers::Character);
        childOnly->SetPosition(target + Vec3(0, 0, -0.8f));
        childOnly->AddComponent<Health>();
        childOnly->AddComponent<Character>();
        GameObject& part = engine.CreateObject("Part", childOnly);
        part.SetLayer(GameLayers::Character);
        // The part lies in reach and on the right layer, but the character is on its parent; the
        // checks below expect that character to survive.
        part.AddComponent<SphereCollider>().radius = 0.5f;
        part.AddComponent<RigidBody>().isKinematic = true;
    });
    engine.StepFrames(1);
    // Dies before the counter is subscribed, so its own death is not counted, and the blast must
    // not report it a second time.
    dying.OnCharacterDead();
    int killed = 0;
    auto count = [&](Character&) { ++killed; };
    // The event is static and the counter a local, so the same address is unsubscribed before the
    // test ends.
    GameAction::OnCharacterKilled.SubscribeCallable(&count);
    cannon.Shoot();
    // The flight takes 0.5 s; the remaining 0.1 s leaves room for the blast.
    engine.StepSeconds(0.6);
    GameAction::OnCharacterKilled.UnsubscribeCallable(&count);
    EXPECT_TRUE(near.IsDead());
    EXPECT_FALSE(far.IsDead());
    EXPECT_FALSE(enemy.IsDead());
    EXPECT_FALSE(childOnly->GetComponent<Character>()->IsDead());
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(engine.FindObject("Cannon Ball"), nullptr);  // gone after its blast
}

TEST_F(CannonTest, TheModelFacesAwayFromTheTarget) {
    BuildLevel(LevelOptions{.crowd = false});
    CannonBehaviour& cannon = Cannon(Vec3(-8, 1, 20), Vec3(0, 0, 20), 1.0f);
    engine.StepFrames(1);
    // Points from the target to the cannon. The body stands 1 below the muzzle, at (-8, 0, 20), so
    // this is level: (-1, 0, 0).
    const Vec3 away = glm::normalize(cannon.gameObject().position() - cannon.Target->position());
    EXPECT_NEAR(glm::dot(cannon.Model->forward(), away), 1.0f, 1e-4f);
}

}  // namespace
