// The controller files give the very graphs the code built.

#include "game/combat/SoldierAnimatorController.h"
#include "game/obstacles/CatapultAnimatorController.h"
#include "platform/animation.h"
#include "platform/content.h"

#include <gtest/gtest.h>

using namespace phx;

namespace {

// Compares two graphs field by field and in order. Counts are asserted before each loop because
// one index runs over both sides. A failed assertion returns from this helper only, so the caller
// goes on to its next pair of graphs.
void ExpectSameGraph(const AnimatorGraph& a, const AnimatorGraph& b) {
    EXPECT_EQ(a.name(), b.name());
    ASSERT_EQ(a.params().size(), b.params().size());
    for (std::size_t i = 0; i < a.params().size(); ++i) {
        const auto &p = a.params()[i], &q = b.params()[i];
        EXPECT_EQ(p.name, q.name);
        EXPECT_EQ(p.type, q.type);
        // Numbers are compared exactly, here and below, with no tolerance: a value read from the
        // file must equal the one in the code.
        EXPECT_EQ(p.defaultFloat, q.defaultFloat);
        EXPECT_EQ(p.defaultInt, q.defaultInt);
        EXPECT_EQ(p.defaultBool, q.defaultBool);
    }
    // The order of the states counts as well, since defaultState() is an index into this list.
    ASSERT_EQ(a.states().size(), b.states().size());
    for (std::size_t i = 0; i < a.states().size(); ++i) {
        const auto &s = a.states()[i], &t = b.states()[i];
        EXPECT_EQ(s.name, t.name);
        EXPECT_EQ(s.clip, t.clip);
        // The state's name is added to the message because two differing lengths alone would not
        // show where to look.
        EXPECT_EQ(s.length, t.length) << s.name;
        EXPECT_EQ(s.loop, t.loop);
        EXPECT_EQ(s.speed, t.speed);
        EXPECT_EQ(s.transitions, t.transitions);
        EXPECT_EQ(s.timed, t.timed);
        // A mismatch here ends the whole comparison, so later states and the transitions go
        // unreported until it is mended.
        ASSERT_EQ(s.moments.size(), t.moments.size());
        for (std::size_t k = 0; k < s.moments.size(); ++k) {
            EXPECT_EQ(s.moments[k].time, t.moments[k].time) << s.name;
            EXPECT_EQ(s.moments[k].operation, t.moments[k].operation);
            EXPECT_EQ(s.moments[k].component, t.moments[k].component);
            EXPECT_EQ(s.moments[k].index, t.moments[k].index);
        }
    }
    EXPECT_EQ(a.anyStateTransitions(), b.anyStateTransitions());
    EXPECT_EQ(a.defaultState(), b.defaultState());
    ASSERT_EQ(a.transitions().size(), b.transitions().size());
    for (std::size_t i = 0; i < a.transitions().size(); ++i) {
        const auto &x = a.transitions()[i], &y = b.transitions()[i];
        EXPECT_EQ(x.from, y.from);
        EXPECT_EQ(x.to, y.to);
        EXPECT_EQ(x.hasExitTime, y.hasExitTime);
        EXPECT_EQ(x.exitTime, y.exitTime);
        EXPECT_EQ(x.canTransitionToSelf, y.canTransitionToSelf);
        // Conditions are matched by position, so the same ones in another order count as a
        // difference.
        ASSERT_EQ(x.conditions.size(), y.conditions.size());
        for (std::size_t k = 0; k < x.conditions.size(); ++k) {
            EXPECT_EQ(x.conditions[k].param, y.conditions[k].param);
            EXPECT_EQ(x.conditions[k].mode, y.conditions[k].mode);
            EXPECT_EQ(x.conditions[k].threshold, y.conditions[k].threshold);
        }
    }
}

// The graph from the file is always the first argument and the one compiled from code the second,
// which tells the two values in a failure message apart. The compiled graph's temporary owner
// lives until the end of the statement, so the reference holds for the whole comparison.
TEST(AnimatorFiles, GiveTheGraphsTheCodeBuilt) {
    ExpectSameGraph(*Content::LoadAsset<AnimatorControllerAsset>("animation/soldier").graph,
                    *AnimatorGraph::Compile(SoldierAnimatorController()));
    ExpectSameGraph(*Content::LoadAsset<AnimatorControllerAsset>("animation/catapult").graph,
                    *AnimatorGraph::Compile(CatapultAnimatorController()));
}

}  // namespace
