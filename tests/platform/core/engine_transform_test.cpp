// Transforms and the moved-objects list that physics mirrors.

#include "platform/core/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace phx;

namespace {

bool Reported(Engine& e, const GameObject& o) {
    std::vector<GameObject*> moved;
    e.TakeMovedObjects(moved);
    return std::find(moved.begin(), moved.end(), &o) != moved.end();
}

}  // namespace

// A listener must hear every change of its world pose, whoever caused it, even when nothing has read
// the poses in between (a fresh copy placed and moved in the frame it was made).
TEST(MovedObjects, AListenerHearsEveryAncestorMoveAndReparent) {
    Engine e;
    GameObject& root = e.CreateObject("root");
    GameObject& mid = e.CreateObject("mid", &root);
    GameObject& leaf = e.CreateObject("leaf", &mid);
    leaf.SetTransformListener(true);
    std::vector<GameObject*> drain;
    e.TakeMovedObjects(drain);

    root.SetPosition(Vec3(1, 0, 0));
    EXPECT_TRUE(Reported(e, leaf));
    EXPECT_EQ(leaf.position(), Vec3(1, 0, 0));

    // Moved twice before anyone reads: still reported, and at the last pose.
    mid.SetLocalPosition(Vec3(0, 2, 0));
    root.SetPosition(Vec3(3, 0, 0));
    EXPECT_TRUE(Reported(e, leaf));
    EXPECT_EQ(leaf.position(), Vec3(3, 2, 0));
    EXPECT_FALSE(Reported(e, leaf));  // nothing moved since

    // Reparenting without keeping the world pose moves it; so does a move of the new parent.
    GameObject& other = e.CreateObject("other");
    other.SetPosition(Vec3(0, 0, 5));
    leaf.SetParent(&other, false);
    EXPECT_TRUE(Reported(e, leaf));
    EXPECT_EQ(leaf.position(), Vec3(0, 0, 5));
    other.SetPosition(Vec3(0, 0, 6));
    EXPECT_TRUE(Reported(e, leaf));
}

TEST(MovedObjects, AFreedObjectLeavesTheList) {
    Engine e;
    GameObject& o = e.CreateObject("o");
    o.SetTransformListener(true);
    o.SetPosition(Vec3(1, 2, 3));
    e.Destroy(o);
    e.StepFrames(1);
    std::vector<GameObject*> moved;
    e.TakeMovedObjects(moved);
    EXPECT_TRUE(moved.empty());
}

// An inactive child is not told of its ancestors' moves while it is away, yet its pose is right
// whenever it is read, and once active again it is told and followed like any child. The count of
// active children that spares the walk survives switching, reparenting and destruction.
TEST(MovedObjects, AnInactiveChildFollowsItsParentWhenReadAndWhenBack) {
    Engine e;
    GameObject& soldier = e.CreateObject("soldier");
    GameObject& shield = e.CreateObject("shield", &soldier);
    GameObject& strap = e.CreateObject("strap", &shield);
    GameObject& other = e.CreateObject("other");
    shield.SetLocalPosition(Vec3(0, 1, 0));
    strap.SetTransformListener(true);
    shield.SetActive(false);
    std::vector<GameObject*> drain;

    for (float x : {1.0f, 2.0f, 3.0f}) {
        soldier.SetPosition(Vec3(x, 0, 0));
        EXPECT_EQ(strap.position(), Vec3(x, 1, 0));
    }
    soldier.SetRotation(AngleAxis(90.0f, kVec3Up));
    EXPECT_NEAR(shield.forward().x, 1.0f, 1e-5f);
    e.TakeMovedObjects(drain);

    soldier.SetPosition(Vec3(5, 0, 0));
    shield.SetActive(true);
    EXPECT_TRUE(Reported(e, strap));  // back: its pose is news
    EXPECT_EQ(strap.position(), Vec3(5, 1, 0));
    soldier.SetPosition(Vec3(6, 0, 0));
    EXPECT_TRUE(Reported(e, strap));
    EXPECT_EQ(strap.position(), Vec3(6, 1, 0));

    // Away under another parent and back: moves reach it from its present parent only.
    shield.SetActive(false);
    shield.SetParent(&other, false);
    shield.SetActive(true);
    e.TakeMovedObjects(drain);
    soldier.SetPosition(Vec3(7, 0, 0));
    EXPECT_FALSE(Reported(e, strap));
    other.SetPosition(Vec3(0, 0, 4));
    EXPECT_TRUE(Reported(e, strap));
    EXPECT_EQ(strap.position(), Vec3(0, 1, 4));

    // A destroyed active child no longer counts: its siblings still follow.
    GameObject& sword = e.CreateObject("sword", &other);
    sword.SetTransformListener(true);
    e.Destroy(shield);
    e.StepFrames(1);
    e.TakeMovedObjects(drain);
    other.SetPosition(Vec3(0, 0, 8));
    EXPECT_TRUE(Reported(e, sword));
    EXPECT_EQ(sword.position(), Vec3(0, 0, 8));
}

// A move walks down only to listeners; the children nobody listens to (a soldier's blows) catch up
// when read: exact poses, and a version that moves on with every ancestor's move and only then. A
// listener that appears below them is walked to from then on, and no more once it stops listening.
TEST(MovedObjects, ChildrenNobodyListensToCatchUpWhenRead) {
    Engine e;
    GameObject& crowd = e.CreateObject("crowd");
    GameObject& soldier = e.CreateObject("soldier", &crowd);
    GameObject& blow = e.CreateObject("blow", &soldier);
    GameObject& tip = e.CreateObject("tip", &blow);
    soldier.SetTransformListener(true);
    blow.SetLocalPosition(Vec3(0, 1, 0));
    tip.SetLocalPosition(Vec3(0, 0, 1));
    std::vector<GameObject*> drain;
    e.TakeMovedObjects(drain);

    std::uint32_t seen = tip.transformVersion();
    EXPECT_EQ(tip.transformVersion(), seen);  // reading is no move
    soldier.SetPosition(Vec3(1, 0, 0));
    crowd.SetPosition(Vec3(0, 0, 10));  // the soldier goes with it
    EXPECT_NE(tip.transformVersion(), seen);
    EXPECT_EQ(tip.position(), Vec3(1, 1, 11));
    seen = tip.transformVersion();
    EXPECT_EQ(blow.position(), Vec3(1, 1, 10));
    EXPECT_EQ(tip.transformVersion(), seen);
    crowd.SetRotation(AngleAxis(90.0f, kVec3Up));
    EXPECT_NE(tip.transformVersion(), seen);
    EXPECT_NEAR(tip.position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(tip.position().z, 10.0f - 1.0f, 1e-5f);
    EXPECT_TRUE(Reported(e, soldier));
    EXPECT_FALSE(Reported(e, tip));

    tip.SetTransformListener(true);
    e.TakeMovedObjects(drain);
    crowd.SetPosition(Vec3(0, 0, 20));
    EXPECT_TRUE(Reported(e, tip));
    tip.SetTransformListener(false);
    soldier.SetLocalPosition(Vec3(2, 0, 0));
    EXPECT_TRUE(Reported(e, soldier));
    EXPECT_FALSE(Reported(e, tip));
    EXPECT_NEAR(tip.position().z, 20.0f - 2.0f, 1e-5f);

    // A listener moved out from under a parent is no longer walked to from there.
    tip.SetTransformListener(true);
    tip.SetParent(&crowd);
    blow.SetParent(nullptr);
    e.TakeMovedObjects(drain);
    blow.SetPosition(Vec3(5, 5, 5));
    EXPECT_FALSE(Reported(e, tip));
    crowd.SetPosition(Vec3(0, 0, 30));
    EXPECT_TRUE(Reported(e, tip));
}

// Physics takes the moved objects one by one as it syncs them: each once, in the order they moved,
// with the one a few places on named ahead; what a visit moves waits for the next call.
TEST(MovedObjects, AVisitingTakeHandsEachOnceInOrderAndKeepsWhatAVisitMoves) {
    Engine e;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 20; ++i) {
        GameObject& o = e.CreateObject("o");
        o.SetTransformListener(true);
        objects.push_back(&o);
    }
    std::vector<GameObject*> drain;
    e.TakeMovedObjects(drain);
    for (int i = 19; i >= 0; --i) objects[static_cast<std::size_t>(i)]->SetPosition(Vec3(static_cast<float>(i), 0, 0));
    std::vector<GameObject*> seen, aheads;
    e.TakeMovedObjects([&](GameObject& o, const GameObject* ahead) {
        seen.push_back(&o);
        aheads.push_back(const_cast<GameObject*>(ahead));
        if (&o == objects[5]) objects[19]->SetPosition(Vec3(-1, 0, 0));  // visited first: listed again
    });
    ASSERT_EQ(seen.size(), 20u);
    for (std::size_t k = 0; k < seen.size(); ++k) {
        EXPECT_EQ(seen[k], objects[19 - k]);
        EXPECT_EQ(aheads[k], k + detail::kPrefetchAhead < seen.size() ? seen[k + detail::kPrefetchAhead] : nullptr);
    }
    std::vector<GameObject*> next;
    e.TakeMovedObjects(next);
    EXPECT_EQ(next, std::vector<GameObject*>{objects[19]});
    EXPECT_EQ(objects[19]->position(), Vec3(-1, 0, 0));
}
