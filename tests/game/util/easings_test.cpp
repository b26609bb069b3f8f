/*
 * Checks the easing curves from several sides: fixed values, the symmetry within each family, the
 * exact formula used at a split point, and the lookup of a curve by its enum value. One table ties
 * each enum member to its function and name, and the tests that cover all curves loop over it.
 * Comparisons allow a small tolerance where only rounding may differ, and are exact where the
 * choice of formula or the forwarding itself is tested. The tests change no shared state, so their
 * order does not matter.
 */
#include "game/util/Easings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>

namespace {

using F = Easings::Functions;

// The name only labels failures; the pairing of id and function is what the Interpolate test
// relies on.
struct Curve {
    F id;
    float (*fn)(float);
    const char* name;
};

// The order matters: each row's index must equal the number of its enum member. A new curve goes
// in at its enum position, and the expected size in the first test has to grow with it.
const Curve kCurves[] = {
    {F::Linear, Easings::Linear, "Linear"},
    {F::QuadraticEaseIn, Easings::QuadraticEaseIn, "QuadraticEaseIn"},
    {F::QuadraticEaseOut, Easings::QuadraticEaseOut, "QuadraticEaseOut"},
    {F::QuadraticEaseInOut, Easings::QuadraticEaseInOut, "QuadraticEaseInOut"},
    {F::CubicEaseIn, Easings::CubicEaseIn, "CubicEaseIn"},
    {F::CubicEaseOut, Easings::CubicEaseOut, "CubicEaseOut"},
    {F::CubicEaseInOut, Easings::CubicEaseInOut, "CubicEaseInOut"},
    {F::QuarticEaseIn, Easings::QuarticEaseIn, "QuarticEaseIn"},
    {F::QuarticEaseOut, Easings::QuarticEaseOut, "QuarticEaseOut"},
    {F::QuarticEaseInOut, Easings::QuarticEaseInOut, "QuarticEaseInOut"},
    {F::QuinticEaseIn, Easings::QuinticEaseIn, "QuinticEaseIn"},
    {F::QuinticEaseOut, Easings::QuinticEaseOut, "QuinticEaseOut"},
    {F::QuinticEaseInOut, Easings::QuinticEaseInOut, "QuinticEaseInOut"},
    {F::SineEaseIn, Easings::SineEaseIn, "SineEaseIn"},
    {F::SineEaseOut, Easings::SineEaseOut, "SineEaseOut"},
    {F::SineEaseInOut, Easings::SineEaseInOut, "SineEaseInOut"},
    {F::CircularEaseIn, Easings::CircularEaseIn, "CircularEaseIn"},
    {F::CircularEaseOut, Easings::CircularEaseOut, "CircularEaseOut"},
    {F::CircularEaseInOut, Easings::CircularEaseInOut, "CircularEaseInOut"},
    {F::ExponentialEaseIn, Easings::ExponentialEaseIn, "ExponentialEaseIn"},
    {F::ExponentialEaseOut, Easings::ExponentialEaseOut, "ExponentialEaseOut"},
    {F::ExponentialEaseInOut, Easings::ExponentialEaseInOut, "ExponentialEaseInOut"},
    {F::ElasticEaseIn, Easings::ElasticEaseIn, "ElasticEaseIn"},
    {F::ElasticEaseOut, Easings::ElasticEaseOut, "ElasticEaseOut"},
    {F::ElasticEaseInOut, Easings::ElasticEaseInOut, "ElasticEaseInOut"},
    {F::BackEaseIn, Easings::BackEaseIn, "BackEaseIn"},
    {F::BackEaseOut, Easings::BackEaseOut, "BackEaseOut"},
    {F::BackEaseInOut, Easings::BackEaseInOut, "BackEaseInOut"},
    {F::BounceEaseIn, Easings::BounceEaseIn, "BounceEaseIn"},
    {F::BounceEaseOut, Easings::BounceEaseOut, "BounceEaseOut"},
    {F::BounceEaseInOut, Easings::BounceEaseInOut, "BounceEaseInOut"},
};

// Bit-exact comparison: Interpolate must be the very same computation.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(Easings, MembersHaveTheirValues) {
    // Together with the loop below this fixes the members as 0 to 30 without gaps, so inserting or
    // reordering one is noticed.
    ASSERT_EQ(std::size(kCurves), 31u);
    for (std::size_t i = 0; i < std::size(kCurves); ++i)
        EXPECT_EQ(static_cast<int>(kCurves[i].id), static_cast<int>(i));
    EXPECT_EQ(Easings::PI, 3.1415927f);
    EXPECT_EQ(Easings::HALFPI, 1.5707964f);
    // The product is rounded to float too, so it is compared with the rounded value and not with
    // 6.5 pi.
    EXPECT_EQ(13.0f * Easings::HALFPI, 20.420353f);
}

TEST(Easings, EveryCurveRunsFromZeroToOne) {
    // The ends are allowed 1e-6 because curves built on sines and roots need not hit 0 and 1
    // exactly in float.
    for (const Curve& c : kCurves) {
        EXPECT_NEAR(c.fn(0.0f), 0.0f, 1e-6f) << c.name;
        EXPECT_NEAR(c.fn(1.0f), 1.0f, 1e-6f) << c.name;
    }
    // The exponential curves test their ends exactly.
    EXPECT_EQ(Easings::ExponentialEaseIn(0.0f), 0.0f);
    // The bare power would miss the ends: 2^(10(p - 1)) gives 0.03125 at 0.5, as expected below,
    // but about 0.00098 at 0. Its mirror would stop at about 0.99902 at 1. Hence the exact
    // comparison here.
    EXPECT_EQ(Easings::ExponentialEaseOut(1.0f), 1.0f);
    EXPECT_EQ(Easings::ExponentialEaseInOut(0.0f), 0.0f);
    EXPECT_EQ(Easings::ExponentialEaseInOut(1.0f), 1.0f);
}

TEST(Easings, KnownValuesAtTheMiddle) {
    struct Case {
        float (*fn)(float);
        float p, expected;
        const char* name;
    };
    // The values can be worked out by hand. BackEaseIn at 0.5 is 0.125 - 0.5 * sin(pi / 2) =
    // -0.375. BounceEaseOut at 0.5 lies on the second arc: 2.26875 - 4.95 + 3.4 = 0.71875, and
    // BounceEaseIn is 1 minus that, 0.28125. The further bounce rows place one sample on each of
    // the other arcs.
    const Case cases[] = {
        {Easings::QuadraticEaseIn, 0.5f, 0.25f, "QuadraticEaseIn"},
        {Easings::QuadraticEaseOut, 0.5f, 0.75f, "QuadraticEaseOut"},
        {Easings::CubicEaseIn, 0.5f, 0.125f, "CubicEaseIn"},
        {Easings::QuarticEaseIn, 0.5f, 0.0625f, "QuarticEaseIn"},
        {Easings::QuarticEaseOut, 0.5f, 0.9375f, "QuarticEaseOut"},
        {Easings::QuinticEaseIn, 0.5f, 0.03125f, "QuinticEaseIn"},
        {Easings::SineEaseIn, 0.5f, 0.29289322f, "SineEaseIn"},
        {Easings::SineEaseOut, 0.5f, 0.70710678f, "SineEaseOut"},
        {Easings::SineEaseInOut, 0.25f, 0.14644661f, "SineEaseInOut"},
        {Easings::CircularEaseIn, 0.5f, 0.13397460f, "CircularEaseIn"},
        {Easings::CircularEaseOut, 0.5f, 0.86602540f, "CircularEaseOut"},
        {Easings::ExponentialEaseIn, 0.5f, 0.03125f, "ExponentialEaseIn"},
        {Easings::ExponentialEaseOut, 0.5f, 0.96875f, "ExponentialEaseOut"},
        {Easings::ElasticEaseIn, 0.5f, -0.02209709f, "ElasticEaseIn"},  // sin(3.25 pi) / 32
        {Easings::BackEaseIn, 0.5f, -0.375f, "BackEaseIn"},
        {Easings::BounceEaseOut, 0.5f, 0.71875f, "BounceEaseOut"},
        {Easings::BounceEaseIn, 0.5f, 0.28125f, "BounceEaseIn"},
        {Easings::BounceEaseOut, 0.2f, 0.3025f, "BounceEaseOut first arc"},
        {Easings::BounceEaseOut, 0.8f, 0.9122438f, "BounceEaseOut third arc"},
        {Easings::BounceEaseOut, 0.95f, 0.973f, "BounceEaseOut last arc"},
        // Not clamped: values outside 0..1 go through the formula.
        {Easings::QuadraticEaseIn, 2.0f, 4.0f, "QuadraticEaseIn beyond 1"},
        {Easings::CubicEaseIn, -1.0f, -1.0f, "CubicEaseIn below 0"},
        {Easings::Linear, -3.0f, -3.0f, "Linear below 0"},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.fn(c.p), c.expected, 2e-6f) << c.name;
}

TEST(Easings, OutAndInOutCurvesMirrorTheirInCurve) {
    // Out(p) = 1 - In(1 - p); InOut is In on the first half and Out on the second, each squeezed.
    struct Family {
        float (*in)(float);
        float (*out)(float);
        float (*inOut)(float);
        const char* name;
    };
    // Each row must hold the three curves of one family in the order in, out, in-out, since the
    // checks below combine them.
    const Family families[] = {
        {Easings::QuadraticEaseIn, Easings::QuadraticEaseOut, Easings::QuadraticEaseInOut, "Quadratic"},
        {Easings::CubicEaseIn, Easings::CubicEaseOut, Easings::CubicEaseInOut, "Cubic"},
        {Easings::QuarticEaseIn, Easings::QuarticEaseOut, Easings::QuarticEaseInOut, "Quartic"},
        {Easings::QuinticEaseIn, Easings::QuinticEaseOut, Easings::QuinticEaseInOut, "Quintic"},
        {Easings::SineEaseIn, Easings::SineEaseOut, Easings::SineEaseInOut, "Sine"},
        {Easings::CircularEaseIn, Easings::CircularEaseOut, Easings::CircularEaseInOut, "Circular"},
        {Easings::ExponentialEaseIn, Easings::ExponentialEaseOut, Easings::ExponentialEaseInOut, "Exponential"},
        {Easings::ElasticEaseIn, Easings::ElasticEaseOut, Easings::ElasticEaseInOut, "Elastic"},
        {Easings::BackEaseIn, Easings::BackEaseOut, Easings::BackEaseInOut, "Back"},
        {Easings::BounceEaseIn, Easings::BounceEaseOut, Easings::BounceEaseInOut, "Bounce"},
    };
    // The samples run from 0.05 to about 0.95 in steps of 0.1, so they stay off both ends, and the
    // in-out curves are never sampled at their split at 0.5.
    for (const Family& f : families)
        for (float p = 0.05f; p < 1.0f; p += 0.1f) {
            // For the quadratic at p = 0.25 this is 1 - 0.75 * 0.75 = 0.4375.
            EXPECT_NEAR(f.out(p), 1.0f - f.in(1.0f - p), 1e-5f) << f.name << " out " << p;
            // Maps p into the first half of the in-out curve. With p = 0.25 the quadratic is read
            // at 0.125 and must give 0.5 * 0.0625 = 0.03125.
            const float half = 0.5f * p;
            EXPECT_NEAR(f.inOut(half), 0.5f * f.in(p), 1e-5f) << f.name << " in-out " << half;
            // The same p shifted into the second half: the quadratic at 0.625 must give 0.5 + 0.5
            // * 0.4375 = 0.71875.
            EXPECT_NEAR(f.inOut(0.5f + half), 0.5f + 0.5f * f.out(p), 1e-5f) << f.name << " in-out " << 0.5f + half;
        }
}

TEST(Easings, SplitsAreStrict) {
    // At 0.5 the in-out curves take their second formula. Back's halves differ in the last bit there.
    EXPECT_EQ(Easings::QuadraticEaseInOut(0.5f), 0.5f);
    // At p = 0.5 the inner variable is 1 in both halves: 2p in the first and 1 - (2p - 1) in the
    // second.
    const float f = 1.0f;
    // PI as a float lies slightly above pi, so its sine is a tiny negative number and not 0. That
    // puts this half just above 0.5 and the other just below.
    const float firstHalf = 0.5f * (f * f * f - f * std::sin(f * Easings::PI));
    const float secondHalf = 0.5f * (1.0f - (f * f * f - f * std::sin(f * Easings::PI))) + 0.5f;
    // If the two halves rounded to the same value, the check after this could not tell which
    // formula was used.
    ASSERT_NE(firstHalf, secondHalf);
    EXPECT_EQ(Easings::BackEaseInOut(0.5f), secondHalf);

    // A threshold of the bounce takes the next arc; the arcs differ in the last bits there.
    auto arc1 = [](float p) { return (121.0f * p * p) * 0.0625f; };
    // The arcs are compared for exact equality, so the order of operations and the float constants
    // matter. A rearrangement that is equal in algebra may round differently and fail.
    auto arc2 = [](float p) { return (363.0f / 40.0f * p * p) - (99.0f / 10.0f * p) + 17.0f / 5.0f; };
    auto arc3 = [](float p) { return (4356.0f / 361.0f * p * p) - (35442.0f / 1805.0f * p) + 16061.0f / 1805.0f; };
    auto arc4 = [](float p) { return (54.0f / 5.0f * p * p) - (513.0f / 25.0f * p) + 268.0f / 25.0f; };
    // The floats nearest to 4/11 and 8/11, followed by 9/10.
    const float t1 = 0.36363637f, t2 = 0.72727275f, t3 = 0.9f;
    // As with the two halves above, neighbouring arcs must differ at their threshold, or the
    // equalities below would prove nothing.
    ASSERT_NE(arc1(t1), arc2(t1));
    ASSERT_NE(arc2(t2), arc3(t2));
    ASSERT_NE(arc3(t3), arc4(t3));
    EXPECT_EQ(Easings::BounceEaseOut(t1), arc2(t1));
    EXPECT_EQ(Easings::BounceEaseOut(t2), arc3(t2));
    EXPECT_EQ(Easings::BounceEaseOut(t3), arc4(t3));
    // The largest float below a threshold must still use the earlier arc, which pins the split to
    // the exact float from both sides.
    EXPECT_EQ(Easings::BounceEaseOut(std::nextafter(t1, 0.0f)), arc1(std::nextafter(t1, 0.0f)));
    EXPECT_EQ(Easings::BounceEaseOut(std::nextafter(t3, 0.0f)), arc3(std::nextafter(t3, 0.0f)));
}

TEST(Easings, CurvesThatLeaveTheRange) {
    // About 0.008 - 0.2 * 0.588 = -0.11. By the mirror rule BackEaseOut at 0.8 is then about 1.11.
    EXPECT_LT(Easings::BackEaseIn(0.2f), 0.0f);
    EXPECT_GT(Easings::BackEaseOut(0.8f), 1.0f);
    float highest = 0.0f;
    // Scans in steps of 0.01 for the highest point, so the test need not know where the overshoot
    // peaks.
    for (float p = 0.0f; p <= 1.0f; p += 0.01f) highest = std::max(highest, Easings::ElasticEaseOut(p));
    EXPECT_GT(highest, 1.1f);
}

TEST(Easings, InterpolatePicksTheCurveAndPassesOthersThrough) {
    // Samples outside 0 to 1 show that Interpolate does not clamp either. Bits are compared
    // because a circular curve takes the root of a negative number at 1.4, and the resulting NaN
    // would not equal itself under EXPECT_EQ.
    for (const Curve& c : kCurves)
        for (float p : {-0.5f, 0.0f, 0.13f, 0.5f, 0.77f, 1.0f, 1.4f})
            EXPECT_TRUE(SameBits(Easings::Interpolate(p, c.id), c.fn(p))) << c.name << " " << p;
    // 31 is the first number past the last member. For an unknown value p comes back unchanged,
    // the same result as Linear.
    for (int outside : {31, -1, 1000})
        for (float p : {0.3f, 0.8f}) EXPECT_EQ(Easings::Interpolate(p, static_cast<F>(outside)), p) << outside;
}
