#include "game/util/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct Approach {
    float value;
    float velocity;
    float fastestStep;  // largest |change| in one step
    float highest;
};

Approach Simulate(float from, float to, float velocity, float smoothTime, float maxSpeed, float dt, float seconds) {
    Approach r{from, velocity, 0.0f, from};
    const int steps = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < steps; ++i) {
        const float next = SmoothDamp(r.value, to, r.velocity, smoothTime, maxSpeed, dt);
        r.fastestStep = std::max(r.fastestStep, std::fabs(next - r.value));
        r.value = next;
        r.highest = std::max(r.highest, next);
    }
    return r;
}

constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace

TEST(SmoothDamp, ApproachTakesAboutTheSmoothingTime) {
    // From rest toward 1 with smoothing time 0.5: little done after a quarter of it, most of it after
    // the whole of it, all but a trace after four times it.
    EXPECT_LT(Simulate(0, 1, 0, 0.5f, kInf, 0.01f, 0.125f).value, 0.25f);
    const float atT = Simulate(0, 1, 0, 0.5f, kInf, 0.01f, 0.5f).value;
    EXPECT_GT(atT, 0.5f);
    EXPECT_LT(atT, 0.8f);
    EXPECT_GT(Simulate(0, 1, 0, 0.5f, kInf, 0.01f, 2.0f).value, 0.99f);
    // The integration is exact, so the step length barely matters.
    EXPECT_NEAR(Simulate(0, 1, 0, 0.5f, kInf, 0.01f, 1.0f).value, Simulate(0, 1, 0, 0.5f, kInf, 0.05f, 1.0f).value,
                1e-4f);
}

TEST(SmoothDamp, NeverOvershoots) {
    // Even when handed a large velocity toward the target, and going downward as well.
    struct Case {
        float from, to, velocity;
    };
    for (const Case c : {Case{0, 10, 0}, Case{0, 10, 200}, Case{5, -3, -80}, Case{0, 0.001f, 50}}) {
        float v = c.velocity, x = c.from;
        for (int i = 0; i < 300; ++i) {
            x = SmoothDamp(x, c.to, v, 0.3f, kInf, 0.02f);
            if (c.to > c.from)
                EXPECT_LE(x, c.to) << c.from << "->" << c.to;
            else
                EXPECT_GE(x, c.to) << c.from << "->" << c.to;
        }
        EXPECT_NEAR(x, c.to, 1e-4f);
        EXPECT_NEAR(v, 0.0f, 1e-3f);
    }
}

TEST(SmoothDamp, KeepsToTheLargestSpeed) {
    const float dt = 0.02f, maxSpeed = 5.0f;
    const Approach far = Simulate(0, 100, 0, 0.3f, maxSpeed, dt, 10.0f);
    EXPECT_LE(far.fastestStep, maxSpeed * dt * 1.0001f);
    EXPECT_GE(far.fastestStep, maxSpeed * dt * 0.95f);  // a far target is chased at about that speed
    EXPECT_NEAR(far.value, 50.0f, 2.0f);
    // A large velocity handed in is capped at once.
    float v = 1000.0f;
    const float x = SmoothDamp(0, 100, v, 0.3f, maxSpeed, dt);
    EXPECT_LE(x, maxSpeed * dt * 1.0001f);
    EXPECT_LE(v, maxSpeed);
    // No speed, no motion.
    float still = 0.0f;
    EXPECT_EQ(SmoothDamp(3, 10, still, 0.3f, 0.0f, dt), 3.0f);
}

TEST(SmoothDamp, NoTimeOrAtTheTargetChangesNothing) {
    float v = 2.0f;
    EXPECT_EQ(SmoothDamp(1, 5, v, 0.3f, kInf, 0.0f), 1.0f);
    EXPECT_EQ(v, 2.0f);
    float w = 0.0f;
    EXPECT_EQ(SmoothDamp(5, 5, w, 0.3f, kInf, 0.02f), 5.0f);
    EXPECT_EQ(w, 0.0f);
    // A zero smoothing time does not divide by zero.
    float z = 0.0f;
    EXPECT_EQ(SmoothDamp(0, 5, z, 0.0f, kInf, 0.02f), 5.0f);
}
