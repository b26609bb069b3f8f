// Transforms and the moved-objects list that physics mirrors.

#include "platform/engine.h"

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
