// Navigation: baking walkable surfaces, agents moving as a crowd, remaining distance, on and off.

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/navigation/navigation.h"
#include "platform/content/registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace phx;

namespace {

// Horizontal distance: the mesh lies a voxel height (at most 0.05) above the surfaces it was baked from.
float Flat(Vec3 a, Vec3 b) { return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z)); }

class NavigationTest : public ::testing::Test {
protected:
    Engine engine;
    Navigation* nav = Navigation::Of(engine);

    // A walkable box with its top face at `top`, centred on (x, z).
    GameObject& Floor(Vec3 topCentre, Vec3 size, Rotation rotation = IdentityRotation()) {
        GameObject& o = engine.CreateObject("Floor");
        o.SetPose(topCentre - rotation * Vec3(0.0f, size.y * 0.5f, 0.0f), rotation);
        o.AddComponent<NavigationSurface>().size = size;
        return o;
    }

    NavigationAgent& Agent(Vec3 at, const char* name = "Agent") {
        GameObject& o = engine.CreateObject(name);
        o.SetPosition(at);
        return o.AddComponent<NavigationAgent>();
    }

    // A ramp rising `rise` over `run` (along +z) from `start`, as a thin tilted box.
    GameObject& Ramp(Vec3 start, float run, float rise, float width) {
        const float angle = std::atan2(rise, run);
        const float length = std::sqrt(run * run + rise * rise);
        const Rotation r = AngleAxis(-glm::degrees(angle), kVec3Right);
        return Floor(start + Vec3(0.0f, rise * 0.5f, run * 0.5f), Vec3(width, 0.2f, length), r);
    }

    void Frames(int n) { engine.StepFrames(n); }
};

TEST_F(NavigationTest, BakesAtTheFirstMoveAfterSurfacesAppearAndOnDemand) {
    ASSERT_NE(nav, nullptr);
    Floor(Vec3(0, 0, 0), Vec3(10, 1, 10));
    EXPECT_EQ(nav->mesh(), nullptr);
    Frames(1);
    ASSERT_NE(nav->mesh(), nullptr);
    EXPECT_GT(nav->mesh()->polygonCount(), 0);
    // The mesh keeps the agent radius (3 cells of 0.2, and one more from a drop) from the edges and
    // lies on the top face.
    Vec3 p;
    ASSERT_TRUE(nav->mesh()->ClosestPoint(Vec3(4.9f, 0.0f, 0.0f), Vec3(2, 2, 2), p));
    EXPECT_LE(p.x, 4.5f + 1e-3f);
    EXPECT_GE(p.x, 4.2f - 1e-3f);
    EXPECT_GE(p.y, -1e-3f);
    EXPECT_LE(p.y, 0.05f + 1e-3f);

    // A floor added later is in the mesh only after the next bake.
    Floor(Vec3(0, 0, 20), Vec3(10, 1, 10));
    EXPECT_FALSE(nav->mesh()->ClosestPoint(Vec3(0, 0, 20), Vec3(0.5f, 0.5f, 0.5f), p));
    EXPECT_TRUE(nav->Bake());
    EXPECT_TRUE(nav->mesh()->ClosestPoint(Vec3(0, 0, 20), Vec3(0.5f, 0.5f, 0.5f), p));
}

TEST_F(NavigationTest, NothingWalkableBakesNoMesh) {
    EXPECT_FALSE(nav->Bake());
    EXPECT_EQ(nav->mesh(), nullptr);
    GameObject& f = Floor(Vec3(0, 0, 0), Vec3(10, 1, 10));
    f.GetComponent<NavigationSurface>()->walkable = false;
    EXPECT_FALSE(nav->Bake());
    // Too narrow for an agent of radius 0.5 once the edges are kept clear.
    GameObject& ledge = Floor(Vec3(0, 0, 0), Vec3(0.6f, 1, 10));
    (void)ledge;
    log::LogCapture capture;
    EXPECT_FALSE(nav->Bake());
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "Navigation mesh not baked"));
}

TEST_F(NavigationTest, ASurfaceSwitchedOffLeavesTheMeshAtTheNextMove) {
    GameObject& a = Floor(Vec3(0, 0, 0), Vec3(10, 1, 10));
    Floor(Vec3(0, 0, 30), Vec3(10, 1, 10));
    Frames(1);
    Vec3 p;
    ASSERT_TRUE(nav->mesh()->ClosestPoint(Vec3(0, 0, 0), Vec3(0.5f), p));
    a.SetActive(false);
    Frames(1);
    ASSERT_NE(nav->mesh(), nullptr);
    EXPECT_FALSE(nav->mesh()->ClosestPoint(Vec3(0, 0, 0), Vec3(0.5f), p));
}

struct SlopeCase {
    float degrees;
    bool walkable;
};

class NavigationSlopeTest : public NavigationTest, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(NavigationSlopeTest, RampsUpToTheSlopeLimitAreWalkable) {
    const SlopeCase c = GetParam();
    const float rise = 3.0f;
    const float run = rise / std::tan(glm::radians(c.degrees));
    Floor(Vec3(0, 0, 5), Vec3(6, 1, 10));
    Ramp(Vec3(0, 0, 10), run, rise, 6);
    Floor(Vec3(0, rise, 10 + run + 5), Vec3(6, 1, 10));
    ASSERT_TRUE(nav->Bake());
    const float length = nav->mesh()->PathLength(Vec3(0, 0, 2), Vec3(0, rise, 10 + run + 8));
    if (c.walkable) {
        EXPECT_GT(length, 0.0f);
    } else {
        EXPECT_LT(length, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Slopes, NavigationSlopeTest,
                         ::testing::Values(SlopeCase{10, true}, SlopeCase{30, true}, SlopeCase{42, true},
                                           SlopeCase{50, false}, SlopeCase{70, false}));

TEST_F(NavigationTest, FiftyAgentsSentToOnePointArriveWithoutEndingUpInsideEachOther) {
    Floor(Vec3(0, 0, 30), Vec3(10, 1, 60));
    std::vector<NavigationAgent*> agents;
    for (int i = 0; i < 50; ++i)
        agents.push_back(
            &Agent(Vec3(-4.0f + 2.0f * static_cast<float>(i % 5), 0, 5.0f + 2.0f * static_cast<float>(i / 5))));
    const Vec3 goal(0, 0, 45);
    for (NavigationAgent* a : agents) a->SetDestination(goal);
    engine.StepSeconds(20.0);

    float nearest = 1e9f;
    for (std::size_t i = 0; i < agents.size(); ++i) {
        const Vec3 p = agents[i]->gameObject().position();
        ASSERT_TRUE(agents[i]->isOnNavMesh());
        // Fifty discs of diameter 1 on the 8.5 walkable units of the strip fill a block about 6.5
        // deep around the point: its corners lie about 5.4 away.
        EXPECT_LT(Flat(p, goal), 6.5f) << "agent " << i;
        EXPECT_LT(glm::length(agents[i]->velocity()), 0.2f) << "agent " << i;
        for (std::size_t j = i + 1; j < agents.size(); ++j)
            nearest = std::min(nearest, Flat(p, agents[j]->gameObject().position()));
    }
    // Touching is 1.0 apart.
    EXPECT_GT(nearest, 0.95f);
}

TEST_F(NavigationTest, RemainingDistanceOnABentCorridorFallsLikeThePathLength) {
    // A corridor 4 wide that winds up +z, right, up, back left and up again; between its legs there is
    // no floor. From the start the crowd's four corners do not reach the goal; after the first bend
    // they do.
    const std::vector<Vec3> bends = {{0, 0, 0}, {0, 0, 10}, {16, 0, 10}, {16, 0, 20}, {0, 0, 20}, {0, 0, 30}};
    for (std::size_t i = 1; i < bends.size(); ++i) {
        const Vec3 a = bends[i - 1], b = bends[i];
        const Vec3 size = a.x == b.x ? Vec3(4, 1, std::fabs(b.z - a.z) + 4) : Vec3(std::fabs(b.x - a.x) + 4, 1, 4);
        Floor((a + b) * 0.5f, size);
    }
    NavigationAgent& a = Agent(Vec3(0, 0, 1));
    const Vec3 goal(0, 0, 29);
    a.SetDestination(goal);
    // Before any move there is no path: the straight line.
    EXPECT_NEAR(a.remainingDistance(), glm::distance(Vec3(0, 0, 1), goal), 1e-3f);
    Frames(1);
    ASSERT_TRUE(nav->mesh());
    const float path = nav->mesh()->PathLength(a.gameObject().position(), goal);
    ASSERT_GT(path, 0.0f);
    const float straight = glm::distance(a.gameObject().position(), goal);
    ASSERT_GT(path, straight + 15.0f);
    EXPECT_NEAR(a.remainingDistance(), path, 0.1f);

    // As it walks, the remaining distance falls by the distance walked (not by the straight line's
    // shrinking), with the destination out of sight and then in sight.
    float walked = 0.0f;
    float before = a.remainingDistance();
    Vec3 last = a.gameObject().position();
    for (int i = 0; i < 60 * 16; ++i) {
        Frames(1);
        const Vec3 now = a.gameObject().position();
        walked += glm::distance(now, last);
        last = now;
        if (i % 60 == 59) {
            const float r = a.remainingDistance();
            EXPECT_NEAR(before - r, walked, 0.1f + walked * 0.05f) << "second " << (i + 1) / 60;
            EXPECT_NEAR(r, nav->mesh()->PathLength(now, goal), 0.3f) << "second " << (i + 1) / 60;
            before = r;
            walked = 0.0f;
        }
    }
    engine.StepSeconds(15.0);
    EXPECT_LT(a.remainingDistance(), 0.1f);
    EXPECT_LT(Flat(a.gameObject().position(), goal), 0.1f);
}

TEST_F(NavigationTest, RemainingDistanceIsZeroWithoutADestinationOrWhenOff) {
    Floor(Vec3(0, 0, 10), Vec3(10, 1, 30));
    NavigationAgent& a = Agent(Vec3(0, 0, 0));
    Frames(1);
    EXPECT_EQ(a.remainingDistance(), 0.0f);
    a.SetDestination(Vec3(0, 0, 20));
    Frames(1);
    EXPECT_GT(a.remainingDistance(), 19.0f);
    a.ResetPath();
    EXPECT_EQ(a.remainingDistance(), 0.0f);
    a.SetDestination(Vec3(0, 0, 20));
    a.SetEnabled(false);
    EXPECT_EQ(a.remainingDistance(), 0.0f);
}

TEST_F(NavigationTest, VelocityOfAnAgentOnARampHasAVerticalPart) {
    Floor(Vec3(0, 0, 10), Vec3(6, 1, 20));
    Ramp(Vec3(0, 0, 20), 10, 3, 6);
    Floor(Vec3(0, 3, 35), Vec3(6, 1, 10));
    NavigationAgent& a = Agent(Vec3(0, 0, 12));
    a.SetDestination(Vec3(0, 3, 36));
    float maxUp = 0.0f;
    for (int i = 0; i < 60 * 12; ++i) {
        Frames(1);
        const Vec3 p = a.gameObject().position();
        const Vec3 v = a.velocity();
        if (p.z > 21.5f && p.z < 28.5f) {
            maxUp = std::max(maxUp, v.y);
            // Climbing 3 over 10: the vertical part follows the slope.
            if (v.z > 1.0f) {
                EXPECT_NEAR(v.y / v.z, 0.3f, 0.08f) << "at z " << p.z;
            }
        }
    }
    EXPECT_GT(maxUp, 0.5f);
    EXPECT_NEAR(a.gameObject().position().y, 3.0f, 0.2f);
    EXPECT_NEAR(a.gameObject().position().z, 36.0f, 0.2f);
}

TEST_F(NavigationTest, AnAgentSwitchedOffStaysWhereItIsAndComesBackThere) {
    Floor(Vec3(0, 0, 20), Vec3(10, 1, 50));
    NavigationAgent& a = Agent(Vec3(0, 0, 0));
    a.SetDestination(Vec3(0, 0, 40));
    engine.StepSeconds(2.0);
    const Vec3 stop = a.gameObject().position();
    ASSERT_GT(stop.z, 3.0f);
    a.SetEnabled(false);
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_EQ(a.velocity(), Vec3(0.0f));
    engine.StepSeconds(1.0);
    EXPECT_EQ(a.gameObject().position(), stop);

    // Back on, it rejoins where its object is, with no destination until it is given one.
    a.SetEnabled(true);
    Frames(3);
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_LT(glm::distance(a.gameObject().position(), stop), 1e-3f);
    EXPECT_FALSE(a.hasDestination());

    // Moved while off, it comes back where it was put.
    a.SetEnabled(false);
    a.gameObject().SetPosition(Vec3(3, 0, 10));
    a.SetEnabled(true);
    Frames(1);
    EXPECT_LT(Flat(a.gameObject().position(), Vec3(3, 0, 10)), 1e-3f);
    a.SetDestination(Vec3(3, 0, 30));
    engine.StepSeconds(8.0);
    EXPECT_LT(Flat(a.gameObject().position(), Vec3(3, 0, 30)), 0.1f);
}

TEST_F(NavigationTest, ADestinationTakesEffectAtTheNextMoveAndTheAgentFacesItsWay) {
    Floor(Vec3(10, 0, 0), Vec3(30, 1, 10));
    NavigationAgent& a = Agent(Vec3(0, 0, 0));
    Frames(1);
    a.SetDestination(Vec3(20, 0, 0));
    EXPECT_TRUE(a.pathPending());
    EXPECT_NEAR(a.gameObject().position().x, 0.0f, 1e-4f);
    Frames(1);
    EXPECT_FALSE(a.pathPending());
    EXPECT_GT(a.gameObject().position().x, 0.0f);
    engine.StepSeconds(2.0);
    // Speed 3.5 at most; turned from +z to +x at 120 degrees a second within a second.
    EXPECT_LE(glm::length(a.velocity()), 3.5f + 1e-3f);
    EXPECT_GT(a.velocity().x, 3.0f);
    EXPECT_NEAR(a.gameObject().forward().x, 1.0f, 1e-3f);
}

TEST_F(NavigationTest, AnAgentMovedByTheGameWarpsThere) {
    Floor(Vec3(0, 0, 20), Vec3(10, 1, 50));
    NavigationAgent& a = Agent(Vec3(0, 0, 0));
    a.SetDestination(Vec3(0, 0, 40));
    Frames(10);
    a.gameObject().SetPosition(Vec3(-2, 0, 30));
    Frames(1);
    const Vec3 p = a.gameObject().position();
    EXPECT_NEAR(p.x, -2.0f, 0.1f);
    EXPECT_NEAR(p.z, 30.0f, 0.2f);
    // Scaling the object (a spawn or death tween) is no warp.
    a.gameObject().SetLocalScale(Vec3(0.5f));
    const Vec3 before = a.gameObject().position();
    Frames(1);
    EXPECT_GT(a.gameObject().position().z, before.z);
    EXPECT_LT(a.gameObject().position().z - before.z, 0.1f);
}

TEST_F(NavigationTest, StoppingDistanceStopsShortOfTheDestination) {
    Floor(Vec3(0, 0, 20), Vec3(10, 1, 50));
    NavigationAgent& a = Agent(Vec3(0, 0, 0));
    a.stoppingDistance = 3.0f;
    a.SetDestination(Vec3(0, 0, 30));
    engine.StepSeconds(15.0);
    EXPECT_NEAR(a.remainingDistance(), 3.0f, 0.3f);
    EXPECT_LT(glm::length(a.velocity()), 0.05f);
}

TEST_F(NavigationTest, MoreAgentsThanTheCrowdHoldsGrowIt) {
    nav->crowdSettings().capacity = 4;
    Floor(Vec3(0, 0, 10), Vec3(10, 1, 30));
    std::vector<NavigationAgent*> agents;
    for (int i = 0; i < 10; ++i) agents.push_back(&Agent(Vec3(-4.0f + static_cast<float>(i), 0, 0)));
    Frames(1);
    for (NavigationAgent* a : agents) EXPECT_TRUE(a->isOnNavMesh());
    ASSERT_NE(nav->crowd(), nullptr);
    EXPECT_GE(nav->crowd()->capacity(), 10);
    for (int i = 0; i < 10; ++i) agents.push_back(&Agent(Vec3(-4.0f + static_cast<float>(i), 0, 3)));
    Frames(1);
    for (NavigationAgent* a : agents) EXPECT_TRUE(a->isOnNavMesh());
}

TEST(NavBakeReuse, TheSameSurfacesGiveTheSameMeshWithoutABakeAndAnyChangeBakesAgain) {
    NavMesh::ForgetBakes();
    NavGeometry g;
    g.AddBox(Mat4(1.0f), Vec3(0.0f, -0.5f, 10.0f), Vec3(10.0f, 1.0f, 30.0f));
    g.AddBox(Mat4(1.0f), Vec3(1.0f, 0.5f, 8.0f), Vec3(2.0f, 1.0f, 2.0f));  // a block to walk round
    const NavBakeSettings settings;
    const std::uint64_t reused = NavMesh::reusedBakes();
    ASSERT_NE(NavMesh::BakeOrReuse(g, settings), nullptr);
    EXPECT_EQ(NavMesh::reusedBakes(), reused);
    auto again = NavMesh::BakeOrReuse(g, settings);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(NavMesh::reusedBakes(), reused + 1);

    // The reused mesh answers as a fresh bake does.
    auto fresh = NavMesh::Bake(g, settings);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(again->polygonCount(), fresh->polygonCount());
    EXPECT_EQ(again->boundsMin(), fresh->boundsMin());
    EXPECT_EQ(again->boundsMax(), fresh->boundsMax());
    for (Vec3 p : {Vec3(4.9f, 0, 0), Vec3(1, 0, 8), Vec3(-3, 0, 20)}) {
        Vec3 a, b;
        ASSERT_TRUE(again->ClosestPoint(p, Vec3(2, 2, 2), a));
        ASSERT_TRUE(fresh->ClosestPoint(p, Vec3(2, 2, 2), b));
        EXPECT_EQ(a, b);
    }
    EXPECT_EQ(again->PathLength(Vec3(1, 0, 4), Vec3(1, 0, 12)), fresh->PathLength(Vec3(1, 0, 4), Vec3(1, 0, 12)));

    // Anything different bakes anew: one coordinate a hair off, another setting; nothing after a forget.
    NavGeometry nudged = g;
    nudged.vertices[0] = std::nextafter(nudged.vertices[0], 1e9f);
    NavBakeSettings narrower = settings;
    narrower.agentRadius = 0.4f;
    ASSERT_NE(NavMesh::BakeOrReuse(nudged, settings), nullptr);
    ASSERT_NE(NavMesh::BakeOrReuse(g, narrower), nullptr);
    NavMesh::ForgetBakes();
    ASSERT_NE(NavMesh::BakeOrReuse(g, settings), nullptr);
    EXPECT_EQ(NavMesh::reusedBakes(), reused + 1);
}

TEST(NavBake, ASlabTooLowToStandUnderShutsTheFloorBeneathIt) {
    // The slab's underside is what leaves too little room; only the geometry's lowest faces may be
    // left out of the bake.
    NavGeometry g;
    g.AddBox(Mat4(1.0f), Vec3(0.0f, -0.5f, 10.0f), Vec3(10.0f, 1.0f, 30.0f));
    g.AddBox(Mat4(1.0f), Vec3(0.0f, 1.75f, 10.0f), Vec3(12.0f, 2.5f, 3.0f));  // from 0.5 up to 3
    auto mesh = NavMesh::Bake(g, NavBakeSettings{});
    ASSERT_NE(mesh, nullptr);
    Vec3 at;
    EXPECT_TRUE(mesh->ClosestPoint(Vec3(0, 0, 2), Vec3(0.5f, 0.3f, 0.5f), at));
    EXPECT_FALSE(mesh->ClosestPoint(Vec3(0, 0, 10), Vec3(0.5f, 0.3f, 0.5f), at)) << at.x << " " << at.y << " " << at.z;
}

TEST(NavBakeAhead, TheBakeOfTheSameInputTakesItUpAndGetsTheMeshItWouldHaveBaked) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    constexpr std::uint64_t kTaken = 0;  // no threads: nothing is baked ahead
#else
    constexpr std::uint64_t kTaken = 1;
#endif
    NavMesh::ForgetBakes();
    NavGeometry g;
    g.AddBox(Mat4(1.0f), Vec3(0.0f, -0.5f, 10.0f), Vec3(10.0f, 1.0f, 30.0f));
    g.AddBox(Mat4(1.0f), Vec3(1.0f, 0.5f, 8.0f), Vec3(2.0f, 1.0f, 2.0f));
    NavGeometry nudged = g;
    nudged.vertices[0] = std::nextafter(nudged.vertices[0], 1e9f);
    const NavBakeSettings settings;
    const std::uint64_t ahead = NavMesh::bakesAhead(), reused = NavMesh::reusedBakes();

    NavMesh::BakeAhead(g, settings);
    NavMesh::BakeAhead(g, settings);  // the same input again starts nothing
    auto taken = NavMesh::BakeOrReuse(g, settings);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(NavMesh::bakesAhead(), ahead + kTaken);
    EXPECT_EQ(NavMesh::reusedBakes(), reused);
    auto baked = NavMesh::Bake(g, settings);
    ASSERT_NE(baked, nullptr);
    EXPECT_EQ(taken->polygonCount(), baked->polygonCount());
    EXPECT_EQ(taken->PathLength(Vec3(1, 0, 4), Vec3(1, 0, 12)), baked->PathLength(Vec3(1, 0, 4), Vec3(1, 0, 12)));

    // A guess at other surfaces is not what the bake of these gets; these are kept from before.
    NavMesh::BakeAhead(nudged, settings);
    ASSERT_NE(NavMesh::BakeOrReuse(g, settings), nullptr);
    EXPECT_EQ(NavMesh::reusedBakes(), reused + 1);
    EXPECT_EQ(NavMesh::bakesAhead(), ahead + kTaken);
    ASSERT_NE(NavMesh::BakeOrReuse(nudged, settings), nullptr);
    EXPECT_EQ(NavMesh::bakesAhead(), ahead + 2 * kTaken);

    // A bake ahead that fails says why, as the bake itself would.
    NavGeometry narrow;
    narrow.AddBox(Mat4(1.0f), Vec3(0.0f), Vec3(0.3f, 1.0f, 0.3f));
    NavMesh::BakeAhead(narrow, settings);
    std::string error;
    EXPECT_EQ(NavMesh::BakeOrReuse(narrow, settings, &error), nullptr);
    EXPECT_NE(error.find("nothing walkable"), std::string::npos) << error;
    NavMesh::ForgetBakes();
}

TEST_F(NavigationTest, ALevelBakedBeforeInTheProcessIsNotBakedAgain) {
    NavMesh::ForgetBakes();
    Floor(Vec3(0, 0, 0), Vec3(10, 1, 10));
    const std::uint64_t reused = NavMesh::reusedBakes();
    Frames(1);  // the first bake
    ASSERT_NE(nav->mesh(), nullptr);
    const int polygons = nav->mesh()->polygonCount();
    ASSERT_TRUE(nav->Bake());  // the same surfaces again, as a reload of the level would give
    EXPECT_EQ(NavMesh::reusedBakes(), reused + 1);
    EXPECT_EQ(nav->mesh()->polygonCount(), polygons);
}

TEST(NavCrowdGrowth, AgentsWalkOnExactlyAsInACrowdThatNeverHadToGrow) {
    // The same agents, in a crowd that doubles twice while they walk past each other and in one
    // roomy from the start: every step must agree to the last bit.
    NavGeometry floor;
    floor.AddBox(Mat4(1.0f), Vec3(0.0f, -0.5f, 10.0f), Vec3(10.0f, 1.0f, 30.0f));
    auto mesh = NavMesh::Bake(floor, NavBakeSettings{});
    ASSERT_NE(mesh, nullptr);
    NavCrowdSettings small, roomy;
    small.capacity = 2;
    roomy.capacity = 64;
    NavCrowd growing(*mesh, small), steady(*mesh, roomy);
    std::vector<int> a, b;
    auto add = [&](Vec3 at, Vec3 to) {
        a.push_back(growing.Add(at, NavAgentParams{}));
        b.push_back(steady.Add(at, NavAgentParams{}));
        ASSERT_GE(a.back(), 0);
        growing.SetTarget(a.back(), to);
        steady.SetTarget(b.back(), to);
    };
    add(Vec3(-2, 0, 0), Vec3(2, 0, 15));
    add(Vec3(2, 0, 0), Vec3(-2, 0, 15));
    for (int step = 0; step < 150; ++step) {
        if (step == 30) {  // 2 -> 4, while the first two walk and push each other
            add(Vec3(-1, 0, -3), Vec3(1, 0, 18));
            add(Vec3(1, 0, -3), Vec3(-1, 0, 18));
        }
        if (step == 60) add(Vec3(0, 0, -3), Vec3(0, 0, 12));  // 4 -> 8
        growing.Update(0.02f);
        steady.Update(0.02f);
        for (std::size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(growing.Position(a[i]), steady.Position(b[i])) << "step " << step << ", agent " << i;
            ASSERT_EQ(growing.CrowdVelocity(a[i]), steady.CrowdVelocity(b[i])) << "step " << step << ", agent " << i;
            ASSERT_EQ(growing.RemainingDistance(a[i], growing.Destination(a[i])),
                      steady.RemainingDistance(b[i], steady.Destination(b[i])))
                << "step " << step << ", agent " << i;
        }
    }
    EXPECT_EQ(growing.capacity(), 8);
    EXPECT_EQ(growing.count(), 5);
    // They did walk: the first agent is well on its way.
    EXPECT_GT(growing.Position(a[0]).z, 5.0f);
}

TEST_F(NavigationTest, AnAgentFarFromTheMeshWaitsAndSaysSo) {
    Floor(Vec3(0, 0, 0), Vec3(10, 1, 10));
    log::LogCapture capture;
    NavigationAgent& a = Agent(Vec3(0, 0, 50), "Lost");
    a.SetDestination(Vec3(0, 0, 0));
    Frames(3);
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_EQ(a.gameObject().position(), Vec3(0, 0, 50));
    EXPECT_NEAR(a.remainingDistance(), 50.0f, 1e-3f);
    EXPECT_EQ(capture.Count(log::Level::Warning), 1);
    EXPECT_TRUE(capture.Contains("'Lost' is not close enough"));
}

TEST_F(NavigationTest, RegisteredWithTheirFieldsAndOperations) {
    const TypeInfo* agent = Registry::Get().Find("NavigationAgent");
    ASSERT_NE(agent, nullptr);
    for (const char* f : {"speed", "acceleration", "angularSpeed", "radius", "height", "stoppingDistance"})
        EXPECT_NE(agent->FindField(f), nullptr) << f;
    EXPECT_EQ(std::get<float>(agent->FindField("speed")->defaultValue), 3.5f);
    EXPECT_EQ(std::get<float>(agent->FindField("angularSpeed")->defaultValue), 120.0f);
    EXPECT_NE(agent->FindOperation("SetDestination"), nullptr);
    const TypeInfo* surface = Registry::Get().Find("NavigationSurface");
    ASSERT_NE(surface, nullptr);
    EXPECT_NE(surface->FindField("size"), nullptr);
}

TEST_F(NavigationTest, DestroyedAgentsLeaveTheCrowd) {
    Floor(Vec3(0, 0, 10), Vec3(10, 1, 30));
    NavigationAgent& a = Agent(Vec3(0, 0, 0));
    Agent(Vec3(2, 0, 0));
    Frames(1);
    EXPECT_EQ(nav->crowd()->count(), 2);
    engine.Destroy(a.gameObject());
    Frames(1);
    EXPECT_EQ(nav->crowd()->count(), 1);
    EXPECT_EQ(nav->agentCount(), 1);
}

}  // namespace

namespace {
// Destinations that run along beside a strip, as a wide formation's outer slots do.
TEST_F(NavigationTest, DestinationsBesideTheMeshAreFollowedAlongItsEdgeWithoutSearches) {
    Floor(Vec3(0, 0, 30), Vec3(10, 1, 70));
    const std::vector<float> beyondEdge = {1.0f, 3.0f, 8.0f, 15.0f};
    std::vector<NavigationAgent*> agents;
    for (std::size_t i = 0; i < beyondEdge.size(); ++i)
        agents.push_back(&Agent(Vec3(0.0f, 0.0f, 2.0f * static_cast<float>(i))));
    Frames(1);
    auto destination = [&](std::size_t i, float z) {
        return Vec3(5.0f + beyondEdge[i], 0.0f, z + 2.0f * static_cast<float>(i));
    };
    float z = 0.0f;
    for (int f = 0; f < 100; ++f) {
        for (std::size_t i = 0; i < agents.size(); ++i) agents[i]->SetDestination(destination(i, z));
        Frames(1);
    }
    const std::uint64_t searches = nav->crowd()->pathRequests();
    for (int f = 0; f < 500; ++f) {  // ten seconds at 2 units a second
        z += 0.04f;
        for (std::size_t i = 0; i < agents.size(); ++i) agents[i]->SetDestination(destination(i, z));
        Frames(1);
    }
    for (std::size_t i = 0; i < agents.size(); ++i) {
        SCOPED_TRACE(beyondEdge[i]);
        const Vec3 p = agents[i]->gameObject().position();
        EXPECT_GT(p.x, 3.5f);  // at the edge, not left standing in the middle
        EXPECT_LT(p.x, 5.0f);
        EXPECT_NEAR(p.z, destination(i, z).z, 1.0f);
        // The way left is to the edge point beside the destination, not to the point off the mesh.
        EXPECT_LT(agents[i]->remainingDistance(), 1.5f);
    }
    EXPECT_LE(nav->crowd()->pathRequests() - searches, 2u);
}
}  // namespace

TEST_F(NavigationTest, AnAgentToldToFaceAPointTurnsToItStandingAndWhileItWalks) {
    Floor(Vec3(0, 0, 0), Vec3(30, 1, 30));
    NavigationAgent& a = Agent(Vec3(0, 0, 0));
    a.angularSpeed = 90.0f;
    Frames(1);
    a.FaceToward(Vec3(-5, 0, 0));  // a quarter turn to the left, standing
    engine.StepSeconds(0.5);
    EXPECT_GT(a.gameObject().forward().x, -0.9f);  // 90 degrees a second: halfway after half a second
    engine.StepSeconds(0.7);
    EXPECT_NEAR(a.gameObject().forward().x, -1.0f, 1e-3f);
    // Walking along +z it still faces the point.
    a.SetDestination(Vec3(0, 0, 8));
    engine.StepSeconds(1.0);
    EXPECT_GT(a.gameObject().position().z, 1.0f);
    EXPECT_LT(a.gameObject().forward().x, -0.8f);
    // Cleared, it turns to where it goes again.
    a.ClearFacing();
    engine.StepSeconds(1.5);
    EXPECT_GT(a.gameObject().forward().z, 0.9f);
}

TEST(NavCrowdSleep, AFormationAtRestSleepsAndMeetsAWalkerAsIfAwake) {
    // A squad of 20 walks into formation, then a walker comes and stops in its first row: in one
    // crowd the squad sleeps until the walker comes near, in the other every agent is stepped
    // throughout. Where they stand and how they give way must agree to a centimetre or two (sleep
    // freezes only shuffles of a few hundredths).
    NavGeometry floor;
    floor.AddBox(Mat4(1.0f), Vec3(0.0f, -0.5f, 20.0f), Vec3(12.0f, 1.0f, 60.0f));
    auto mesh = NavMesh::Bake(floor, NavBakeSettings{});
    ASSERT_NE(mesh, nullptr);
    NavCrowdSettings sleeping, awake;
    awake.sleepAtRest = false;
    NavCrowd a(*mesh, sleeping), b(*mesh, awake);
    std::vector<int> sa, sb;
    auto add = [&](Vec3 at, Vec3 to) {
        const NavAgentParams p{0.25f, 1.8f, 3.5f, 12.0f};
        sa.push_back(a.Add(at, p));
        sb.push_back(b.Add(at, p));
        ASSERT_GE(sa.back(), 0);
        a.SetTarget(sa.back(), to);
        b.SetTarget(sb.back(), to);
    };
    for (int i = 0; i < 20; ++i) {  // spots 0.8 apart, walked to from the squad's middle
        const Vec3 spot(-1.6f + 0.8f * static_cast<float>(i % 5), 0.0f, 30.0f + 0.8f * static_cast<float>(i / 5));
        add(Vec3(0.0f, 0.0f, 31.2f) + 0.05f * (spot - Vec3(0.0f, 0.0f, 31.2f)), spot);
    }
    auto expectAlike = [&](int step) {
        for (std::size_t i = 0; i < sa.size(); ++i)
            ASSERT_LT(Flat(a.Position(sa[i]), b.Position(sb[i])), 0.02f) << "step " << step << ", agent " << i;
    };
    int step = 0;
    for (; step < 200; ++step) {
        a.Update(1.0f / 60.0f);
        b.Update(1.0f / 60.0f);
        expectAlike(step);
    }
    EXPECT_EQ(a.sleeping(), 20);
    EXPECT_EQ(b.sleeping(), 0);

    // The walker comes from far down the strip and stops in the squad's first row.
    add(Vec3(0.3f, 0.0f, 2.0f), Vec3(0.3f, 0.0f, 30.4f));
    int least = 20;
    for (; step < 800; ++step) {
        a.Update(1.0f / 60.0f);
        b.Update(1.0f / 60.0f);
        expectAlike(step);
        least = std::min(least, a.sleeping());
        if (step == 500) {
            EXPECT_EQ(a.sleeping(), 20) << "the walker is still far";
        }
    }
    EXPECT_EQ(least, 0) << "the squad woke for the walker";
    EXPECT_GT(a.Position(sa.back()).z, 28.5f);  // it got there, pushing in among them
    // All at rest again: asleep once more.
    EXPECT_EQ(a.sleeping(), 21);

    // The same point again lets a sleeper sleep on; a new one wakes it at once, and its neighbours
    // with it.
    const Vec3 before = a.Position(sa[0]);
    a.SetTarget(sa[0], a.Destination(sa[0]));
    a.Update(1.0f / 60.0f);
    EXPECT_EQ(a.sleeping(), 21);
    a.SetTarget(sa[0], before + Vec3(0.0f, 0.0f, -3.0f));
    a.Update(1.0f / 60.0f);
    EXPECT_LT(a.Position(sa[0]).z, before.z - 0.001f);
    a.Update(1.0f / 60.0f);
    EXPECT_LT(a.sleeping(), 15);
}
