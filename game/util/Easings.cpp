/*
 * Computes easing curves that take a progress p from 0 to 1 and return a value that starts at 0
 * and ends at 1. Interpolate picks a curve by its enumeration value and forwards p; the curves can
 * also be called directly. Each ease-out curve is its ease-in turned round, 1 - in(1 - p), and
 * each in-out curve joins half-size copies of both at p = 0.5. No curve clamps p, and the elastic
 * and back curves leave 0..1 on the way.
 */
#include "game/util/Easings.h"

#include "platform/content/registry.h"

#include <cmath>

using EasingFunctions = Easings::Functions;
// The strings are the names registered for the values. A new curve needs an entry here and a case
// in Interpolate; without the case it would behave as Linear.
PHX_REGISTER_ENUM(EasingFunctions,
                  {{"Linear", Easings::Functions::Linear},
                   {"QuadraticEaseIn", Easings::Functions::QuadraticEaseIn},
                   {"QuadraticEaseOut", Easings::Functions::QuadraticEaseOut},
                   {"QuadraticEaseInOut", Easings::Functions::QuadraticEaseInOut},
                   {"CubicEaseIn", Easings::Functions::CubicEaseIn},
                   {"CubicEaseOut", Easings::Functions::CubicEaseOut},
                   {"CubicEaseInOut", Easings::Functions::CubicEaseInOut},
                   {"QuarticEaseIn", Easings::Functions::QuarticEaseIn},
                   {"QuarticEaseOut", Easings::Functions::QuarticEaseOut},
                   {"QuarticEaseInOut", Easings::Functions::QuarticEaseInOut},
                   {"QuinticEaseIn", Easings::Functions::QuinticEaseIn},
                   {"QuinticEaseOut", Easings::Functions::QuinticEaseOut},
                   {"QuinticEaseInOut", Easings::Functions::QuinticEaseInOut},
                   {"SineEaseIn", Easings::Functions::SineEaseIn},
                   {"SineEaseOut", Easings::Functions::SineEaseOut},
                   {"SineEaseInOut", Easings::Functions::SineEaseInOut},
                   {"CircularEaseIn", Easings::Functions::CircularEaseIn},
                   {"CircularEaseOut", Easings::Functions::CircularEaseOut},
                   {"CircularEaseInOut", Easings::Functions::CircularEaseInOut},
                   {"ExponentialEaseIn", Easings::Functions::ExponentialEaseIn},
                   {"ExponentialEaseOut", Easings::Functions::ExponentialEaseOut},
                   {"ExponentialEaseInOut", Easings::Functions::ExponentialEaseInOut},
                   {"ElasticEaseIn", Easings::Functions::ElasticEaseIn},
                   {"ElasticEaseOut", Easings::Functions::ElasticEaseOut},
                   {"ElasticEaseInOut", Easings::Functions::ElasticEaseInOut},
                   {"BackEaseIn", Easings::Functions::BackEaseIn},
                   {"BackEaseOut", Easings::Functions::BackEaseOut},
                   {"BackEaseInOut", Easings::Functions::BackEaseInOut},
                   {"BounceEaseIn", Easings::Functions::BounceEaseIn},
                   {"BounceEaseOut", Easings::Functions::BounceEaseOut},
                   {"BounceEaseInOut", Easings::Functions::BounceEaseInOut}});

float Easings::Interpolate(float p, Functions function) {
    switch (function) {
    case Functions::QuadraticEaseIn:
        return QuadraticEaseIn(p);
    case Functions::QuadraticEaseOut:
        return QuadraticEaseOut(p);
    case Functions::QuadraticEaseInOut:
        return QuadraticEaseInOut(p);
    case Functions::CubicEaseIn:
        return CubicEaseIn(p);
    case Functions::CubicEaseOut:
        return CubicEaseOut(p);
    case Functions::CubicEaseInOut:
        return CubicEaseInOut(p);
    case Functions::QuarticEaseIn:
        return QuarticEaseIn(p);
    case Functions::QuarticEaseOut:
        return QuarticEaseOut(p);
    case Functions::QuarticEaseInOut:
        return QuarticEaseInOut(p);
    case Functions::QuinticEaseIn:
        return QuinticEaseIn(p);
    case Functions::QuinticEaseOut:
        return QuinticEaseOut(p);
    case Functions::QuinticEaseInOut:
        return QuinticEaseInOut(p);
    case Functions::SineEaseIn:
        return SineEaseIn(p);
    case Functions::SineEaseOut:
        return SineEaseOut(p);
    case Functions::SineEaseInOut:
        return SineEaseInOut(p);
    case Functions::CircularEaseIn:
        return CircularEaseIn(p);
    case Functions::CircularEaseOut:
        return CircularEaseOut(p);
    case Functions::CircularEaseInOut:
        return CircularEaseInOut(p);
    case Functions::ExponentialEaseIn:
        return ExponentialEaseIn(p);
    case Functions::ExponentialEaseOut:
        return ExponentialEaseOut(p);
    case Functions::ExponentialEaseInOut:
        return ExponentialEaseInOut(p);
    case Functions::ElasticEaseIn:
        return ElasticEaseIn(p);
    case Functions::ElasticEaseOut:
        return ElasticEaseOut(p);
    case Functions::ElasticEaseInOut:
        return ElasticEaseInOut(p);
    case Functions::BackEaseIn:
        return BackEaseIn(p);
    case Functions::BackEaseOut:
        return BackEaseOut(p);
    case Functions::BackEaseInOut:
        return BackEaseInOut(p);
    case Functions::BounceEaseIn:
        return BounceEaseIn(p);
    case Functions::BounceEaseOut:
        return BounceEaseOut(p);
    case Functions::BounceEaseInOut:
        return BounceEaseInOut(p);
    default:
        return p;  // Linear, and any value outside the enumeration
    }
}

float Easings::Linear(float p) { return p; }

float Easings::QuadraticEaseIn(float p) { return p * p; }

// Equals 1 - (1 - p)²: p = 0.5 gives 0.75.
float Easings::QuadraticEaseOut(float p) { return -(p * (p - 2.0f)); }

float Easings::QuadraticEaseInOut(float p) {
    if (p < 0.5f) return 2.0f * p * p;
    // Equals 1 - 2(1 - p)², so both branches meet at 0.5; p = 0.75 gives 0.875.
    return (-2.0f * p * p) + (4.0f * p) - 1.0f;
}

float Easings::CubicEaseIn(float p) { return p * p * p; }

float Easings::CubicEaseOut(float p) {
    // f runs from -1 to 0 and its cube keeps the sign, so adding 1 lifts the curve to 0..1: p =
    // 0.5 gives -0.125 + 1 = 0.875.
    const float f = p - 1.0f;
    return f * f * f + 1.0f;
}

float Easings::CubicEaseInOut(float p) {
    if (p < 0.5f) return 4.0f * p * p * p;
    // Also runs from -1 to 0, over the second half only: p = 0.75 gives f = -0.5 and the result
    // 0.9375.
    const float f = (2.0f * p) - 2.0f;
    return 0.5f * f * f * f + 1.0f;
}

float Easings::QuarticEaseIn(float p) { return p * p * p * p; }

float Easings::QuarticEaseOut(float p) {
    const float f = p - 1.0f;
    // A fourth power of f would lose its sign, so one factor is 1 - p, which is -f: p = 0.5 gives
    // -0.0625 + 1 = 0.9375.
    return f * f * f * (1.0f - p) + 1.0f;
}

float Easings::QuarticEaseInOut(float p) {
    if (p < 0.5f) return 8.0f * p * p * p * p;
    // f is not doubled here as it is in the cubic curve, so the factor 8 carries the scaling (half
    // of 2 to the 4th). The minus sign is needed because the even power is positive; at p = 0.5
    // the result is -0.5 + 1 = 0.5.
    const float f = p - 1.0f;
    return -8.0f * f * f * f * f + 1.0f;
}

float Easings::QuinticEaseIn(float p) { return p * p * p * p * p; }

float Easings::QuinticEaseOut(float p) {
    // The odd power keeps the minus sign of f, as in the cubic: p = 0.5 gives 0.96875.
    const float f = p - 1.0f;
    return f * f * f * f * f + 1.0f;
}

float Easings::QuinticEaseInOut(float p) {
    // 16 is half of 2 to the 5th, which makes this half the ease-in at 2p.
    if (p < 0.5f) return 16.0f * p * p * p * p * p;
    const float f = (2.0f * p) - 2.0f;
    return 0.5f * f * f * f * f * f + 1.0f;
}

// Uses the sine from -90 to 0 degrees, raised by 1, so it runs from 0 to 1.
float Easings::SineEaseIn(float p) { return std::sin((p - 1.0f) * HALFPI) + 1.0f; }

float Easings::SineEaseOut(float p) { return std::sin(p * HALFPI); }

// Half a cosine wave turned over: 0, 0.5 and 1 at p = 0, 0.5 and 1.
float Easings::SineEaseInOut(float p) { return 0.5f * (1.0f - std::cos(p * PI)); }

// A quarter circle: p = 0.6 gives 1 - 0.8 = 0.2. Past p = 1 the root's argument is negative and
// the result is NaN.
float Easings::CircularEaseIn(float p) { return 1.0f - std::sqrt(1.0f - (p * p)); }

// (2 - p)p equals 1 - (1 - p)²: p = 0.4 gives the root of 0.64, which is 0.8.
float Easings::CircularEaseOut(float p) { return std::sqrt((2.0f - p) * p); }

float Easings::CircularEaseInOut(float p) {
    if (p < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * (p * p)));
    // The product under the root is 0 at p = 0.5 and 1 at p = 1, so this half runs from 0.5 to 1.
    return 0.5f * (std::sqrt(-((2.0f * p) - 3.0f) * ((2.0f * p) - 1.0f)) + 1.0f);
}

// The exponential curves test the ends exactly, so they return exactly 0 and 1 there.
float Easings::ExponentialEaseIn(float p) { return (p == 0.0f) ? p : std::exp2(10.0f * (p - 1.0f)); }

// Only p = 1 needs the test: the formula gives exactly 0 at p = 0 but about 0.999 at p = 1.
float Easings::ExponentialEaseOut(float p) { return (p == 1.0f) ? p : 1.0f - std::exp2(-10.0f * p); }

float Easings::ExponentialEaseInOut(float p) {
    if (p == 0.0f || p == 1.0f) return p;
    // p = 0.25 gives half of 2 to the -5th, 0.015625. The other branch starts at -0.5 + 1 = 0.5,
    // so the halves meet.
    if (p < 0.5f) return 0.5f * std::exp2((20.0f * p) - 10.0f);
    return -0.5f * std::exp2((-20.0f * p) + 10.0f) + 1.0f;
}

// A sine of 3.25 turns whose swing grows from 1/1024 to 1; it dips below 0 between the ends.
float Easings::ElasticEaseIn(float p) { return std::sin(13.0f * HALFPI * p) * std::exp2(10.0f * (p - 1.0f)); }

// The ease-in wave reversed: the swing dies away around 1, so early values overshoot it.
float Easings::ElasticEaseOut(float p) { return std::sin(-13.0f * HALFPI * (p + 1.0f)) * std::exp2(-10.0f * p) + 1.0f; }

float Easings::ElasticEaseInOut(float p) {
    if (p < 0.5f) return 0.5f * std::sin(13.0f * HALFPI * (2.0f * p)) * std::exp2(10.0f * ((2.0f * p) - 1.0f));
    // This is 0.5 * (ElasticEaseOut(2p - 1) + 1); the 2 joins the ease-out's own +1 to the shift
    // into the upper half.
    return 0.5f *
        (std::sin(-13.0f * HALFPI * ((2.0f * p - 1.0f) + 1.0f)) * std::exp2(-10.0f * (2.0f * p - 1.0f)) + 2.0f);
}

// Pulls back below 0 before it advances: p = 0.5 gives 0.125 - 0.5 = -0.375.
float Easings::BackEaseIn(float p) { return p * p * p - p * std::sin(p * PI); }

float Easings::BackEaseOut(float p) {
    // Running f from 1 down to 0 turns the ease-in round, so the curve passes 1 and comes back: p
    // = 0.5 gives 1.375.
    const float f = 1.0f - p;
    return 1.0f - (f * f * f - f * std::sin(f * PI));
}

float Easings::BackEaseInOut(float p) {
    if (p < 0.5f) {
        const float f = 2.0f * p;
        return 0.5f * (f * f * f - f * std::sin(f * PI));
    }
    // f falls from 1 to 0 here, after rising from 0 to 1 in the first half: p = 0.25 gives -0.1875
    // and p = 0.75 gives 1.1875.
    const float f = 1.0f - (2.0f * p - 1.0f);
    return 0.5f * (1.0f - (f * f * f - f * std::sin(f * PI))) + 0.5f;
}

// Derived from BounceEaseOut, so the bounce constants stand in one place.
float Easings::BounceEaseIn(float p) { return 1.0f - BounceEaseOut(1.0f - p); }

// Four parabolas that meet at height 1, where p is 4/11, 8/11 and 9/10. Between those points the
// value dips to 0.7, then about 0.91, then about 0.97. A change to one piece's limit or constants
// makes the curve jump at the joint.
float Easings::BounceEaseOut(float p) {
    if (p < 4.0f / 11.0f) return (121.0f * p * p) * 0.0625f;
    if (p < 8.0f / 11.0f) return (363.0f / 40.0f * p * p) - (99.0f / 10.0f * p) + 17.0f / 5.0f;
    if (p < 9.0f / 10.0f) return (4356.0f / 361.0f * p * p) - (35442.0f / 1805.0f * p) + 16061.0f / 1805.0f;
    return (54.0f / 5.0f * p * p) - (513.0f / 25.0f * p) + 268.0f / 25.0f;
}

float Easings::BounceEaseInOut(float p) {
    // Each half rescales p to 0..1 for its curve: p = 0.25 takes half of BounceEaseIn(0.5) =
    // 0.28125, about 0.14.
    if (p < 0.5f) return 0.5f * BounceEaseIn(p * 2.0f);
    return 0.5f * BounceEaseOut(p * 2.0f - 1.0f) + 0.5f;
}
