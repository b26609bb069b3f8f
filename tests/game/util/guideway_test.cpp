/*
 * Builds paths from points, reads back their cumulative distances and the positions at given
 * distances, then sets walkers on them and steps the engine. A frame is 0.02 s long and holds one
 * walker step, so the expected travel is speed × 0.02 × steps, or 0.1 per step at speed 5. Paths
 * and walkers are created inside engine.Build, which lets their fields be set before the
 * components start. Walkers from MakeWalker report to one shared counter, moves, which tells how
 * many steps were reported.
 */
#include "game/util/Guideway.h"
#include "game/util/GuidewayWalker.h"

#include "platform/core/engine.h"
#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using phx::Vec3;

namespace {

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class GuidewayTest : public ::testing::Test {
protected:
    GuidewayTest() { engine.SetHeadlessFrameTime(0.02f); }  // one physics step per frame

    // The points have to be set inside Build: tests read the distances right after this returns,
    // without running a frame. The engine owns the object, so the reference is good as long as
    // that object exists.
    Guideway& MakeGuideway(std::vector<Vec3> points, bool closed, phx::GameObject* parent = nullptr) {
        Guideway* g = nullptr;
        engine.Build([&] {
            auto& o = engine.CreateObject("Guideway", parent);
            g = &o.AddComponent<Guideway>();
            g->points = std::move(points);
            g->closedLoop = closed;
        });
        return *g;
    }

    // A walker on a kinematic body, set up as content would set it.
    GuidewayWalker& MakeWalker(Guideway& g, WalkerMoveType type, float speed, float startPosition = 0.0f,
                               WalkerMoveDirection start = WalkerMoveDirection::Forward) {
        GuidewayWalker* w = nullptr;
        engine.Build([&] {
            auto& o = engine.CreateObject("Walker");
            auto& body = o.AddComponent<phx::RigidBody>();
            // Kinematic and without gravity, so that physics does not pull the body off the path
            // and the walker alone decides where it goes.
            body.isKinematic = true;
            body.useGravity = false;
            w = &o.AddComponent<GuidewayWalker>();
            w->guideway = &g;
            w->moveType = type;
            w->speed = speed;
            w->startPosition = startPosition;
            w->startMoveDirection = start;
        });
        // Subscribes the address of a fixture member, so walkers made in the same test add to the
        // same count.
        w->WalkerMoved.SubscribeCallable(&countMoves);
        return *w;
    }

    phx::Engine engine;
    int moves = 0;
    std::function<void()> countMoves = [this] { ++moves; };
};

// Segments of 3 and 4 meet at a right angle, which makes the closing side 5. The running distances
// are thus the whole numbers 3, 7 and 12 and can be compared exactly.
const std::vector<Vec3> kCorner{{0, 0, 0}, {3, 0, 0}, {3, 4, 0}};

}  // namespace

TEST_F(GuidewayTest, OpenPathDistancesAndPoints) {
    Guideway& g = MakeGuideway(kCorner, false);
    EXPECT_EQ(g.distances, (std::vector<float>{0, 3, 7}));
    EXPECT_EQ(g.PointsCount(), 3);
    EXPECT_EQ(g.MaxDistance(), 7.0f);
    ExpectNear(g.StartPoint(), {0, 0, 0});
    ExpectNear(g.EndPoint(), {3, 4, 0});
    struct Case {
        float distance;
        Vec3 expected;
    };
    // Distance 5 is 2 into the second segment, hence (3, 2, 0). Values below 0 or above 7 stop at
    // the ends, and 3 falls exactly on the corner.
    for (const Case c : {Case{5, {3, 2, 0}}, Case{-1, {0, 0, 0}}, Case{9, {3, 4, 0}}, Case{0, {0, 0, 0}},
                         Case{3, {3, 0, 0}}, Case{1.5f, {1.5f, 0, 0}}, Case{7, {3, 4, 0}}})
        ExpectNear(g.GetPointAtDistance(c.distance), c.expected);
    ExpectNear(g.GetPointAtPercent(0.5f), g.GetPointAtDistance(3.5f));
}

TEST_F(GuidewayTest, ClosedLoopAddsTheClosingSegment) {
    Guideway& g = MakeGuideway(kCorner, true);
    EXPECT_EQ(g.distances, (std::vector<float>{0, 3, 7, 12}));
    EXPECT_EQ(g.MaxDistance(), 12.0f);
    ExpectNear(g.EndPoint(), {3, 4, 0});  // the last authored point, not the first again
    // 2.5 into the closing segment of length 5, so halfway from (3, 4, 0) back to the origin.
    ExpectNear(g.GetPointAtDistance(9.5f), {1.5f, 2, 0});
    ExpectNear(g.GetPointAtDistance(20.0f), {0, 0, 0});  // past the end: the loop's last point is the first
    // Percent covers the closing segment too: half of 12 is 6, not half of 7.
    ExpectNear(g.GetPointAtPercent(0.5f), g.GetPointAtDistance(6.0f));
}

TEST_F(GuidewayTest, DegeneratePaths) {
    // The repeated point makes a segment of length zero, seen as the doubled 2 in the distances.
    // Interpolating inside it would divide zero by zero, so the results around it are checked for
    // being finite.
    Guideway& repeated = MakeGuideway({{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 5}}, false);
    EXPECT_EQ(repeated.distances, (std::vector<float>{0, 2, 2, 7}));
    for (float d : {1.0f, 2.0f, 2.0001f, 4.5f}) {
        const Vec3 p = repeated.GetPointAtDistance(d);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << d;
    }
    ExpectNear(repeated.GetPointAtDistance(2.0f), {2, 0, 0});
    // 2.5 into the last segment, which is 5 long.
    ExpectNear(repeated.GetPointAtDistance(4.5f), {2, 0, 2.5f});

    // One point has no length to walk, closed or not, so whatever the distance, the answer is that
    // point.
    for (bool closed : {false, true}) {
        Guideway& single = MakeGuideway({{1, 2, 3}}, closed);
        EXPECT_EQ(single.MaxDistance(), 0.0f);
        for (float d : {-1.0f, 0.0f, 5.0f}) ExpectNear(single.GetPointAtDistance(d), {1, 2, 3});
    }

    Guideway& empty = MakeGuideway({}, false);
    empty.gameObject().SetPosition({4, 5, 6});
    EXPECT_EQ(empty.PointsCount(), 0);
    EXPECT_EQ(empty.MaxDistance(), 0.0f);
    // With no points at all the path answers with its object's own position.
    ExpectNear(empty.GetPointAtDistance(1.0f), {4, 5, 6});
}

TEST_F(GuidewayTest, ScaledParentScalesPointsNotDistances) {
    auto& parent = engine.CreateObject("Parent");
    parent.SetPosition({10, 0, 0});
    parent.SetLocalScale({2, 2, 2});
    Guideway& g = MakeGuideway(kCorner, false, &parent);
    EXPECT_EQ(g.MaxDistance(), 7.0f);
    // Distances are measured in the path's local space and only the resulting point is
    // transformed: 5 gives (3, 2, 0), doubled to (6, 4, 0) and moved by 10 along x.
    ExpectNear(g.GetPointAtDistance(5.0f), {16, 4, 0});
    ExpectNear(g.EndPoint(), {16, 8, 0});

    // The walker's speed is in local units: 1 s at 2 units/s covers 2 of them, 4 world units.
    GuidewayWalker& w = MakeWalker(g, WalkerMoveType::OneShot, 2.0f);
    engine.StepFrames(50);
    EXPECT_NEAR(w.distTraveled, 2.0f, 1e-3f);
    ExpectNear(w.gameObject().position(), {14, 0, 0}, 1e-3f);
}

TEST_F(GuidewayTest, WalkerStartsAtItsStartPositionAndDirection) {
    Guideway& g = MakeGuideway({{0, 0, 0}, {10, 0, 0}}, false);
    // startPosition is a fraction of the path, so 0.5 of 10 is 5. Speed 0 keeps the walker there,
    // which leaves the start itself to be checked.
    GuidewayWalker& w = MakeWalker(g, WalkerMoveType::OneShot, 0.0f, 0.5f, WalkerMoveDirection::Backwards);
    EXPECT_EQ(w.moveDirection, 0);  // before its first frame it is not moving
    EXPECT_EQ(w.walkerBody.get(), w.GetComponent<phx::RigidBody>());
    engine.StepFrames(1);
    EXPECT_EQ(w.moveDirection, -1);
    EXPECT_NEAR(w.distTraveled, 5.0f, 1e-5f);  // speed 0
    ExpectNear(w.gameObject().position(), {5, 0, 0});
    // A step is reported even when it covers no distance, and a walker with a direction counts as
    // walking at speed 0.
    EXPECT_EQ(moves, 1);
    EXPECT_TRUE(w.IsWalking());
}

TEST_F(GuidewayTest, OneShotRestsAtTheEndAndKeepsReporting) {
    Guideway& g = MakeGuideway({{0, 0, 0}, {10, 0, 0}}, false);
    GuidewayWalker& w = MakeWalker(g, WalkerMoveType::OneShot, 5.0f);
    engine.StepFrames(50);
    EXPECT_NEAR(w.distTraveled, 5.0f, 1e-3f);
    ExpectNear(w.gameObject().position(), {5, 0, 0}, 1e-3f);
    ExpectNear(w.WalkDirection(), {1, 0, 0});
    engine.StepFrames(100);
    // Another 100 steps would lead to 15, but the distance is held at the end. Since it is set to
    // the end and not summed up to it, exact equality holds.
    EXPECT_EQ(w.distTraveled, 10.0f);
    EXPECT_EQ(w.moveDirection, 1);
    ExpectNear(w.gameObject().position(), {10, 0, 0});
    EXPECT_EQ(moves, 150);  // one per step, resting ones included
    // Backwards from the end, then stopped: stopped steps neither move nor report.
    w.MoveBackwards();
    engine.StepFrames(10);
    EXPECT_NEAR(w.distTraveled, 9.0f, 1e-3f);
    w.StopMove();
    engine.StepFrames(10);
    EXPECT_NEAR(w.distTraveled, 9.0f, 1e-3f);
    // 150 from before and ten for the steps backwards; the ten stopped ones add none.
    EXPECT_EQ(moves, 160);
    ExpectNear(w.WalkDirection(), {0, 0, 0});
}

TEST_F(GuidewayTest, ReverseTurnsAtBothEnds) {
    Guideway& g = MakeGuideway({{0, 0, 0}, {10, 0, 0}}, false);
    GuidewayWalker& w = MakeWalker(g, WalkerMoveType::Reverse, 5.0f);
    // At 0.1 per step the far end is 100 steps away, so after 99 the walker is still on its way
    // forward.
    engine.StepFrames(99);
    EXPECT_EQ(w.moveDirection, 1);
    engine.StepFrames(1);  // reaches 10
    // The turn belongs to the step that reaches the end, so the direction has already changed
    // while the walker still stands at 10.
    EXPECT_EQ(w.moveDirection, -1);
    EXPECT_NEAR(w.distTraveled, 10.0f, 1e-3f);
    engine.StepFrames(50);
    EXPECT_NEAR(w.distTraveled, 5.0f, 1e-3f);
    ExpectNear(w.WalkDirection(), {-1, 0, 0});
    engine.StepFrames(50);  // back at 0
    EXPECT_EQ(w.moveDirection, 1);
    EXPECT_GE(w.distTraveled, 0.0f);
}

TEST_F(GuidewayTest, ReverseWithTinyStepsFlipsEveryStep) {
    Guideway& g = MakeGuideway({{0, 0, 0}, {10, 0, 0}}, false);
    // An end counts as reached within a small margin, and 0.0008 does not lead out of it. The
    // walker is thus still at the start after its first step and turns, and does so again on the
    // following ones.
    GuidewayWalker& w = MakeWalker(g, WalkerMoveType::Reverse, 0.04f);  // 0.0008 per step
    std::vector<int> directions;
    for (int i = 0; i < 4; ++i) {
        engine.StepFrames(1);
        directions.push_back(w.moveDirection);
    }
    EXPECT_EQ(directions, (std::vector<int>{-1, 1, -1, 1}));
}

TEST_F(GuidewayTest, LoopJumpsBetweenTheEnds) {
    Guideway& g = MakeGuideway({{0, 0, 0}, {10, 0, 0}}, false);
    GuidewayWalker& w = MakeWalker(g, WalkerMoveType::Loop, 5.0f, 0.5f);
    engine.StepFrames(99);  // 5 + 99 × 0.1 = 14.9: jumped to 0 at the end, then on
    // The 50th step reaches 10 and jumps to 0; the other 49 make 4.9. The direction stays forward.
    EXPECT_NEAR(w.distTraveled, 4.9f, 1e-3f);
    EXPECT_EQ(w.moveDirection, 1);

    // Standing at 0 with no speed counts as being at the start: the first step jumps to the far end.
    GuidewayWalker& still = MakeWalker(g, WalkerMoveType::Loop, 0.0f);
    engine.StepFrames(1);
    EXPECT_EQ(still.distTraveled, 10.0f);
    ExpectNear(still.gameObject().position(), {10, 0, 0});
}

TEST_F(GuidewayTest, SmoothedWalkKeepsToItsSpeedAndStopsAtTheEnd) {
    Guideway& g = MakeGuideway({{0, 0, 0}, {10, 0, 0}}, false);
    GuidewayWalker& w = MakeWalker(g, WalkerMoveType::OneShot, 5.0f);
    w.moveSmoothing = true;
    float last = 0.0f, fastest = 0.0f;
    // 300 steps are 6 s, three times what the path takes at full speed, which leaves room for
    // speeding up and slowing down.
    for (int i = 0; i < 300; ++i) {
        engine.StepFrames(1);
        fastest = std::max(fastest, w.distTraveled - last);
        last = w.distTraveled;
        // Checked after each step, since an overshoot that was corrected later would not show in
        // the final distance.
        ASSERT_LE(w.distTraveled, 10.0f);
    }
    EXPECT_LE(fastest, 5.0f * 0.02f * 1.0001f);
    // With the limit above, this pins the peak between 95 % of the set speed and the speed itself,
    // plus a hair for rounding.
    EXPECT_GT(fastest, 5.0f * 0.02f * 0.95f);
    EXPECT_NEAR(w.distTraveled, 10.0f, 1e-4f);
}

TEST_F(GuidewayTest, WalkerMovesTheBodyAtTheStep) {
    Guideway& g = MakeGuideway({{0, 0, 0}, {10, 0, 0}}, false);
    GuidewayWalker& w = MakeWalker(g, WalkerMoveType::OneShot, 5.0f);
    // The body is placed during the step, and its object with it: 0.1 along after one step.
    engine.StepFrames(1);
    ExpectNear(w.gameObject().position(), {0.1f, 0, 0});
    // Without a body the object moves itself.
    GuidewayWalker* bare = nullptr;
    engine.Build([&] {
        bare = &engine.CreateObject("Bare").AddComponent<GuidewayWalker>();
        bare->guideway = &g;
        bare->speed = 5.0f;
    });
    // No RigidBody on the object means an empty walkerBody, and the walker then moves the object
    // directly: two steps of 0.1.
    EXPECT_FALSE(bare->walkerBody);
    engine.StepFrames(2);
    ExpectNear(bare->gameObject().position(), {0.2f, 0, 0});
}

TEST_F(GuidewayTest, WalkerWithoutGuidewayDoesNothing) {
    Guideway& g = MakeGuideway({{0, 0, 0}, {10, 0, 0}}, false);
    GuidewayWalker& w = MakeWalker(g, WalkerMoveType::OneShot, 5.0f);
    // Taken away before the first frame, so the walker never gets a step with a path. The object
    // is put off the path so that any move onto it would show.
    w.guideway = nullptr;
    w.gameObject().SetPosition({1, 1, 1});
    engine.StepFrames(5);
    EXPECT_FALSE(w.IsWalking());
    EXPECT_EQ(moves, 0);
    ExpectNear(w.gameObject().position(), {1, 1, 1});
    ExpectNear(w.WalkDirection(), {0, 0, 0});
}
