// Particle effects: play and stop with children, emission, lifetimes, cycles.

#include "platform/core/engine.h"
#include "platform/animation/particles.h"
#include "platform/content/registry.h"

#include <gtest/gtest.h>

using namespace phx;

namespace {

// Gives each test a fresh engine, since gtest builds a new fixture per test. Effect adds an effect
// with 20 particles per second and a lifetime of 1 second, and the counts expected below follow
// from those two numbers unless a test overrides them.
class ParticlesTest : public ::testing::Test {
protected:
    Engine engine;

    ParticleEffect& Effect(GameObject* parent = nullptr, const char* name = "Effect") {
        GameObject& o = engine.CreateObject(name, parent);
        ParticleEffect& e = o.AddComponent<ParticleEffect>();
        e.playOnAwake = false;
        e.emissionRate = 20.0f;
        e.lifetime = 1.0f;
        return e;
    }
};

TEST_F(ParticlesTest, PlayAndStopActOnTheChildrenToo) {
    ParticleEffect& flames = Effect(nullptr, "Flames");
    ParticleEffect& sparks = Effect(&flames.gameObject(), "Sparks");
    ParticleEffect& smoke = Effect(&sparks.gameObject(), "Smoke");

    // Smoke hangs under Sparks, not under Flames, so this also checks that Play reaches past the
    // direct children.
    flames.Play();
    for (ParticleEffect* e : {&flames, &sparks, &smoke}) EXPECT_TRUE(e->isEmitting()) << e->gameObject().name();
    engine.StepSeconds(0.5);
    for (ParticleEffect* e : {&flames, &sparks, &smoke}) EXPECT_GT(e->particleCount(), 0) << e->gameObject().name();

    flames.Stop();
    for (ParticleEffect* e : {&flames, &sparks, &smoke}) {
        EXPECT_FALSE(e->isEmitting()) << e->gameObject().name();
        // Stop ends emission, but an effect counts as playing while it has live particles. After
        // half a second none has reached its lifetime of 1 second.
        EXPECT_TRUE(e->isPlaying()) << e->gameObject().name();
    }
    // Without children only the effect itself.
    sparks.Play(false);
    EXPECT_TRUE(sparks.isEmitting());
    EXPECT_FALSE(smoke.isEmitting());
    EXPECT_FALSE(flames.isEmitting());
    sparks.Stop(false);
}

TEST_F(ParticlesTest, StopLetsLiveParticlesRunOut) {
    ParticleEffect& e = Effect();
    e.Play();
    engine.StepSeconds(0.75);
    const int live = e.particleCount();
    // 20 per second for 0.75 s makes 15, and nothing has expired yet. The tolerance of 1 allows
    // for how births fall on frame boundaries.
    EXPECT_NEAR(live, 15, 1);
    e.Stop();
    engine.StepSeconds(0.5);
    // No new ones; those born in the first quarter second are gone, the rest still fly.
    EXPECT_GT(e.particleCount(), 0);
    EXPECT_LT(e.particleCount(), live);
    EXPECT_TRUE(e.IsAlive());
    // Now 1.1 s after Stop, longer than the lifetime, so even the last-born particle is gone.
    engine.StepSeconds(0.6);
    EXPECT_EQ(e.particleCount(), 0);
    EXPECT_FALSE(e.isPlaying());
    EXPECT_FALSE(e.IsAlive());
}

TEST_F(ParticlesTest, StopAndClearRemovesThemAtOnce) {
    ParticleEffect& e = Effect();
    ParticleEffect& child = Effect(&e.gameObject());
    e.Play();
    engine.StepSeconds(0.5);
    // The first argument includes the children, the second drops live particles instead of letting
    // them run out.
    e.Stop(true, true);
    EXPECT_EQ(e.particleCount(), 0);
    EXPECT_EQ(child.particleCount(), 0);
    EXPECT_FALSE(e.IsAlive());
}

TEST_F(ParticlesTest, AnEffectThatDoesNotLoopEmitsForOneCycle) {
    ParticleEffect& e = Effect();
    e.looping = false;
    e.duration = 0.5f;
    e.burstCount = 5;
    // Longer than the 2 seconds stepped next, so no particle dies before the count: a burst of 5
    // plus 20 * 0.5 s = 10 from the single cycle.
    e.lifetime = 2.5f;
    e.Play();
    engine.StepSeconds(2.0);
    EXPECT_FALSE(e.isEmitting());
    EXPECT_EQ(e.particleCount(), 5 + 10);
    EXPECT_TRUE(e.isPlaying());
    // At 3.5 s the last particles, born at about 0.5 s, have passed their 2.5 s.
    engine.StepSeconds(1.5);
    EXPECT_FALSE(e.isPlaying());
    // Played again, it runs another cycle.
    e.Play();
    engine.StepSeconds(1.0);
    EXPECT_EQ(e.particleCount(), 15);
}

TEST_F(ParticlesTest, ALoopingEffectBurstsEveryCycleAndKeepsToItsCap) {
    ParticleEffect& e = Effect();
    e.emissionRate = 0.0f;
    e.burstCount = 4;
    e.duration = 0.25f;
    e.lifetime = 10.0f;
    e.Play();
    // Stops between bursts, as stepping a full second would land on the one due at 1.0. With no
    // steady emission and long lifetimes, the count is bursts times 4.
    engine.StepSeconds(0.9);
    EXPECT_EQ(e.particleCount(), 16);  // bursts at 0, 0.25, 0.5, 0.75
    e.maxParticles = 18;
    // Four more bursts would bring the count to 32, but the cap leaves room for just two
    // particles.
    engine.StepSeconds(1.0);
    EXPECT_EQ(e.particleCount(), 18);
}

TEST_F(ParticlesTest, ParticlesLeaveAlongTheObjectsUpAxisAndFall) {
    ParticleEffect& e = Effect();
    e.gameObject().SetPosition(Vec3(0, 10, 0));
    e.gameObject().SetRotation(AngleAxis(90.0f, kVec3Forward));  // up turned to -x
    // No spread, so every particle leaves exactly along the turned axis. Gravity acts on y alone,
    // which is why x velocity stays at -2.
    e.spreadAngle = 0.0f;
    e.startSpeed = 2.0f;
    e.gravity = Vec3(0, -9.81f, 0);
    e.Play();
    engine.StepSeconds(0.5);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GT(e.particleCount(), 0);
    for (const Particle& p : e.particles()) {
        EXPECT_LT(p.position.x, 0.0f + 1e-4f);
        EXPECT_LT(p.velocity.y, 1e-4f);
        EXPECT_NEAR(p.velocity.x, -2.0f, 1e-3f);
        EXPECT_GE(p.age, 0.0f);
        EXPECT_LT(p.age, p.lifetime);
    }
}

TEST_F(ParticlesTest, TheSameEffectPlayedTheSameWayGivesTheSameParticles) {
    auto run = [](float spread) {
        Engine engine(EngineConfig{.nested = true});  // inside the fixture's own engine
        GameObject& o = engine.CreateObject("Fire");
        ParticleEffect& e = o.AddComponent<ParticleEffect>();
        e.spreadAngle = spread;
        e.radius = 0.5f;
        e.Play();
        engine.StepSeconds(0.8);
        return e.particles();
    };
    const auto a = run(40.0f), b = run(40.0f);
    // Must stop the test on a mismatch, because the loop indexes b by a's size.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].position, b[i].position);
}

TEST_F(ParticlesTest, PlayOnAwakeStartsWithTheObjectAndAnInactiveObjectStandsStill) {
    GameObject& o = engine.CreateObject("Explosion");
    ParticleEffect& e = o.AddComponent<ParticleEffect>();
    // Play was not called: playOnAwake is left at its default here, unlike in Effect.
    EXPECT_TRUE(e.isEmitting());
    engine.StepSeconds(0.5);
    const int n = e.particleCount();
    EXPECT_GT(n, 0);
    o.SetActive(false);
    engine.StepSeconds(0.5);
    // Neither emission nor ageing goes on while the object is inactive, so the count is exactly
    // what it was.
    EXPECT_EQ(e.particleCount(), n);
    o.SetActive(true);  // from a clean start
    EXPECT_EQ(e.particleCount(), 0);
    EXPECT_TRUE(e.isEmitting());
}

TEST_F(ParticlesTest, RegisteredWithFieldsAndOperations) {
    const TypeInfo* t = Registry::Get().Find("ParticleEffect");
    // Fatal, because the lookups below dereference t.
    ASSERT_NE(t, nullptr);
    for (const char* f : {"duration", "looping", "emissionRate", "lifetime", "playOnAwake"})
        EXPECT_NE(t->FindField(f), nullptr) << f;
    for (const char* op : {"Play", "Stop", "Clear"}) EXPECT_NE(t->FindOperation(op), nullptr) << op;
}

}  // namespace
