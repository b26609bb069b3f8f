#include "platform/navigation/path.h"

#include "platform/core/engine.h"
#include "platform/navigation/level_path.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using phx::PathEnd;
using phx::SmoothPath;
using phx::Vec3;

namespace {

void ExpectNear(Vec3 a, Vec3 b, float tol, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A winding 40-point path with some height, like a level's.
std::vector<Vec3> Winding(int count, float step) {
    std::vector<Vec3> pts;
    for (int i = 0; i < count; ++i) {
        const float z = step * static_cast<float>(i);
        pts.push_back({6.0f * std::sin(0.35f * static_cast<float>(i)), 0.5f * std::sin(0.2f * z), z});
    }
    return pts;
}

// Reference answer: the nearest of very many points along the path.
std::vector<Vec3> Dense(const SmoothPath& path) {
    std::vector<Vec3> out;
    for (float d = 0.0f; d <= path.length(); d += 0.01f) out.push_back(path.PointAtDistance(d));
    return out;
}
float BruteSeparation(const std::vector<Vec3>& dense, Vec3 p) {
    float best = std::numeric_limits<float>::infinity();
    for (const Vec3& q : dense) best = std::min(best, glm::distance(q, p));
    return best;
}

void ExpectFrameSound(const SmoothPath::Frame& f) {
    ASSERT_TRUE(Finite(f.point));
    EXPECT_NEAR(glm::length(f.direction), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::length(f.normal), 1.0f, 1e-4f);
    EXPECT_NEAR(f.normal.y, 0.0f, 1e-5f);
}

}  // namespace

TEST(SmoothPath, StraightPathHasExactLengthAndPoints) {
    // Unequal spacing on purpose: the spline must stay on the line and run one way only, and its
    // speed varies a lot along the short first segment.
    const std::vector<Vec3> pts{{0, 0, 0}, {0, 0, 2}, {0, 0, 12}, {0, 0, 20}};
    const SmoothPath path(pts, false);
    EXPECT_NEAR(path.length(), 20.0f, 1e-4f);
    float lastZ = -1.0f;
    for (float d = 0.0f; d <= 20.0f; d += 0.5f) {
        const auto f = path.FrameAtDistance(d);
        ExpectNear(f.point, {0, 0, d}, 1e-4f, "point");
        ExpectNear(f.direction, {0, 0, 1}, 1e-4f, "direction");
        ExpectNear(f.normal, {1, 0, 0}, 1e-4f, "normal points right of +z");
        EXPECT_GT(f.point.z, lastZ);
        lastZ = f.point.z;
    }
}

TEST(SmoothPath, BendPassesThroughPointsAndIsSampledByDistance) {
    const std::vector<Vec3> pts{{0, 0, 0}, {0, 0, 10}, {10, 0, 10}};
    const SmoothPath path(pts, false);
    // Any curve through the corner is at least as long as the polyline, and a smooth one not much more.
    EXPECT_GT(path.length(), 20.0f);
    EXPECT_LT(path.length(), 22.0f);

    const float corner = path.ClosestDistance({0, 0, 10});
    ExpectNear(path.PointAtDistance(corner), {0, 0, 10}, 1e-3f, "through the corner");
    // Symmetric bend: the tangent at the corner is the diagonal, and the corner is half-way.
    EXPECT_NEAR(corner, path.length() * 0.5f, 1e-3f);
    ExpectNear(path.DirectionAtDistance(corner), glm::normalize(Vec3(1, 0, 1)), 1e-3f, "corner tangent");
    ExpectNear(path.NormalAtDistance(corner), glm::normalize(Vec3(1, 0, -1)), 1e-3f, "corner normal");

    // Equal steps of distance are equal steps along the curve, and the tangent turns smoothly.
    for (float d = 0.0f; d + 0.1f <= path.length(); d += 0.37f) {
        EXPECT_NEAR(glm::distance(path.PointAtDistance(d), path.PointAtDistance(d + 0.1f)), 0.1f, 1e-3f) << d;
        EXPECT_GT(glm::dot(path.DirectionAtDistance(d), path.DirectionAtDistance(d + 0.1f)), 0.99f) << d;
        ExpectFrameSound(path.FrameAtDistance(d));
    }
    // The table's length agrees with a much finer sampling.
    const SmoothPath fine(pts, false, 0.01f);
    EXPECT_NEAR(path.length(), fine.length(), 2e-3f);
}

TEST(SmoothPath, DistancesPastTheEnds) {
    const std::vector<Vec3> square{{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}};
    const SmoothPath open(square, false);
    const SmoothPath loop(square, true);
    const float lo = open.length(), ll = loop.length();

    struct Case {
        const SmoothPath* path;
        float asked, expected;
        PathEnd end;
    };
    const Case cases[] = {
        {&open, -5.0f, 0.0f, PathEnd::Default},         {&open, lo + 5.0f, lo, PathEnd::Default},
        {&open, lo + 3.0f, 3.0f, PathEnd::Loop},        {&open, -3.0f, lo - 3.0f, PathEnd::Loop},
        {&loop, ll + 3.0f, 3.0f, PathEnd::Default},     {&loop, -3.0f, ll - 3.0f, PathEnd::Default},
        {&loop, 2 * ll + 1.0f, 1.0f, PathEnd::Default}, {&loop, ll, 0.0f, PathEnd::Default},
        {&loop, ll + 3.0f, ll, PathEnd::Clamp},         {&loop, -3.0f, 0.0f, PathEnd::Clamp},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.path->ResolveDistance(c.asked, c.end), c.expected, 1e-3f) << c.asked;
        ExpectNear(c.path->PointAtDistance(c.asked, c.end), c.path->PointAtDistance(c.expected), 1e-3f);
    }
    ExpectNear(open.PointAtDistance(-5.0f), square.front(), 1e-4f, "open clamps to its start");
    ExpectNear(open.PointAtDistance(lo + 5.0f), square.back(), 1e-4f, "open clamps to its end");
}

TEST(SmoothPath, ClosedLoopIsSmoothAcrossItsSeam) {
    const std::vector<Vec3> square{{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}};
    const SmoothPath loop(square, true);
    const SmoothPath open(square, false);
    EXPECT_GT(loop.length(), open.length() + 19.0f);  // the closing side is there
    ExpectNear(loop.PointAtDistance(0.0f), square[0], 1e-4f);
    ExpectNear(loop.PointAtDistance(loop.length() - 1e-4f), square[0], 1e-3f);
    EXPECT_GT(glm::dot(loop.DirectionAtDistance(0.01f), loop.DirectionAtDistance(loop.length() - 0.01f)), 0.999f);
    for (const Vec3& p : square) ExpectNear(loop.ClosestPoint(p), p, 1e-3f, "through every corner");
    // Near the seam the distance is small on one side and near the length on the other; at it, 0.
    EXPECT_NEAR(loop.ClosestDistance(square[0]), 0.0f, 1e-3f);
    EXPECT_NEAR(loop.ClosestDistance(loop.PointAtDistance(0.5f)), 0.5f, 1e-3f);
    EXPECT_NEAR(loop.ClosestDistance(loop.PointAtDistance(loop.length() - 0.5f)), loop.length() - 0.5f, 1e-3f);
    // A closing point equal to the first one is the same loop.
    std::vector<Vec3> repeated = square;
    repeated.push_back(square[0]);
    EXPECT_NEAR(SmoothPath(repeated, true).length(), loop.length(), 1e-4f);
}

TEST(SmoothPath, ClosestPointOnAndOffThePath) {
    const SmoothPath path(Winding(40, 7.5f), false);
    for (float d = 0.0f; d <= path.length(); d += 3.3f) {
        const auto f = path.FrameAtDistance(d);
        const auto on = path.FindClosest(f.point);
        EXPECT_NEAR(on.distance, d, 2e-3f);
        ExpectNear(on.point, f.point, 1e-3f, "on the path");
        // Sideways and a little above: the same path point, and the round trip gives the point back.
        const auto off = path.FindClosest(f.point + 1.5f * f.normal + Vec3(0, 0.3f, 0));
        EXPECT_NEAR(off.distance, d, 0.05f);
        ExpectNear(path.PointAtDistance(off.distance), off.point, 1e-3f, "round trip");
    }
    // Past the ends: the end points.
    EXPECT_EQ(path.ClosestDistance({0, 0, -50}), 0.0f);
    EXPECT_NEAR(path.ClosestDistance(path.PointAtDistance(path.length()) + Vec3(0, 0, 40)), path.length(), 1e-3f);
}

TEST(SmoothPath, ClosestPointMatchesAnExhaustiveSearch) {
    // Catches pruning faults: neither the grid nor the tree may settle for a farther interval.
    const SmoothPath path(Winding(40, 7.5f), false);
    const std::vector<Vec3> dense = Dense(path);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> along(0.0f, path.length()), side(-12.0f, 12.0f), up(-2.0f, 4.0f);
    for (int i = 0; i < 100; ++i) {
        const auto f = path.FrameAtDistance(along(rng));
        const Vec3 q = f.point + side(rng) * f.normal + Vec3(0, up(rng), 0);
        const auto c = path.FindClosest(q);
        EXPECT_LE(glm::distance(c.point, q), BruteSeparation(dense, q) + 1e-4f) << i;
    }
    // Far from the path (outside the search grid) the same must hold.
    for (const Vec3 q : {Vec3(60, 0, 150), Vec3(-40, 30, -20), Vec3(0, -25, 320), Vec3(3, 200, 100)}) {
        const auto c = path.FindClosest(q);
        EXPECT_LE(glm::distance(c.point, q), BruteSeparation(dense, q) + 1e-4f) << q.x << " " << q.y << " " << q.z;
    }
}

TEST(SmoothPath, DegenerateInputsGiveNoNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    {
        const SmoothPath empty(std::vector<Vec3>{}, false);
        EXPECT_EQ(empty.length(), 0.0f);
        ExpectNear(empty.PointAtDistance(3.0f), {0, 0, 0}, 0.0f);
        ExpectNear(empty.DirectionAtDistance(3.0f), phx::kVec3Forward, 0.0f);
        ExpectNear(empty.ClosestPoint({5, 5, 5}), {0, 0, 0}, 0.0f);
        EXPECT_EQ(empty.ClosestDistance({5, 5, 5}), 0.0f);
    }
    {
        const std::vector<Vec3> one{{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};  // repeats of one point
        for (bool closed : {false, true}) {
            const SmoothPath single(one, closed);
            EXPECT_EQ(single.length(), 0.0f);
            EXPECT_EQ(single.controlPoints().size(), 1u);
            ExpectNear(single.PointAtDistance(-4.0f), one[0], 0.0f);
            ExpectNear(single.PointAtDistance(4.0f), one[0], 0.0f);
            ExpectFrameSound(single.FrameAtDistance(1.0f));
            const auto c = single.FindClosest({9, 9, 9});
            ExpectNear(c.point, one[0], 0.0f);
            EXPECT_EQ(c.distance, 0.0f);
        }
    }
    {
        const SmoothPath two(std::vector<Vec3>{{0, 0, 0}, {3, 0, 4}}, false);
        EXPECT_NEAR(two.length(), 5.0f, 1e-4f);
        ExpectNear(two.PointAtDistance(2.5f), {1.5f, 0, 2}, 1e-4f);
        ExpectNear(two.DirectionAtDistance(2.5f), {0.6f, 0, 0.8f}, 1e-4f);
        EXPECT_NEAR(two.ClosestDistance({3, 5, 4}), 5.0f, 1e-4f);
    }
    {
        // Repeats inside a path change nothing; a closed two-point path goes out and back.
        const SmoothPath clean(std::vector<Vec3>{{0, 0, 0}, {0, 0, 5}, {5, 0, 5}}, false);
        const SmoothPath repeats(std::vector<Vec3>{{0, 0, 0}, {0, 0, 0}, {0, 0, 5}, {0, 0, 5}, {0, 0, 5}, {5, 0, 5}},
                                 false);
        EXPECT_EQ(repeats.controlPoints().size(), 3u);
        EXPECT_NEAR(repeats.length(), clean.length(), 1e-5f);
        const SmoothPath outAndBack(std::vector<Vec3>{{0, 0, 0}, {0, 0, 5}}, true);
        EXPECT_NEAR(outAndBack.length(), 10.0f, 1e-3f);
        for (const SmoothPath* p : {&repeats, &outAndBack})
            for (float d = -1.0f; d <= p->length() + 1.0f; d += 0.25f) ExpectFrameSound(p->FrameAtDistance(d));
    }
    {
        // Vertical travel has no horizontal right; the normal still is a unit horizontal vector.
        const SmoothPath tower(std::vector<Vec3>{{0, 0, 0}, {0, 10, 0}}, false);
        ExpectFrameSound(tower.FrameAtDistance(5.0f));
    }
    {
        const SmoothPath path(Winding(10, 3.0f), false);
        ExpectFrameSound(path.FrameAtDistance(nan));
        ExpectFrameSound(path.FrameAtDistance(std::numeric_limits<float>::infinity()));
        const auto c = path.FindClosest({nan, 0, 0});
        EXPECT_TRUE(Finite(c.point));
        EXPECT_FALSE(std::isnan(c.distance));
        const SmoothPath loop(Winding(10, 3.0f), true);
        ExpectFrameSound(loop.FrameAtDistance(-std::numeric_limits<float>::infinity()));
    }
}

TEST(LevelPathSharing, TheSameWorldPointsShareOnePathAndAnyDifferenceBuildsItsOwn) {
    phx::Engine engine;
    const std::vector<Vec3> points = Winding(12, 5.0f);
    auto make = [&](Vec3 at, bool closed) -> phx::LevelPath& {
        phx::GameObject& o = engine.CreateObject("Path");
        o.SetPosition(at);
        auto& p = o.AddComponent<phx::LevelPath>();
        p.points = points;
        p.closed = closed;
        p.Rebuild();
        return p;
    };
    phx::LevelPath& a = make(Vec3(0.0f), false);
    phx::LevelPath& b = make(Vec3(0.0f), false);  // a reload of the same level
    EXPECT_EQ(&a.path(), &b.path());
    const SmoothPath fresh(points, false);
    EXPECT_EQ(a.path().length(), fresh.length());
    EXPECT_EQ(a.path().FindClosest(Vec3(3, 0, 20)).point, fresh.FindClosest(Vec3(3, 0, 20)).point);

    phx::LevelPath& moved = make(Vec3(0.0f, 0.0f, 1e-3f), false);
    phx::LevelPath& closed = make(Vec3(0.0f), true);
    EXPECT_NE(&moved.path(), &a.path());
    EXPECT_NE(&closed.path(), &a.path());
    EXPECT_TRUE(closed.path().closed());

    // Edited points rebuild that path only; the one it shared stays as it was.
    const float length = a.path().length();
    b.points.push_back(Vec3(0.0f, 0.0f, 80.0f));
    b.Rebuild();
    EXPECT_NE(&b.path(), &a.path());
    EXPECT_GT(b.path().length(), length);
    EXPECT_EQ(a.path().length(), length);

    // Forgotten: the next one builds its own, the ones in use keep theirs.
    phx::LevelPath::ForgetShared();
    phx::LevelPath& after = make(Vec3(0.0f), false);
    EXPECT_NE(&after.path(), &a.path());
    EXPECT_EQ(after.path().length(), length);
}
