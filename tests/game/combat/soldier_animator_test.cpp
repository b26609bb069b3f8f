// The soldier's animation controller file: sound data, moments on the game's fighting components,
// read once and shared by every soldier.

#include "platform/animation/animation.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"

#include <gtest/gtest.h>

using namespace phx;

namespace {

// Checks the soldier controller asset from two sides. The first test looks into the loaded graph
// itself: its parameters, its states and the two moments of the four attack states. The second
// builds soldiers from three templates and compares the graph each animator holds with the asset's
// own.
TEST(SoldierAnimatorController, IsReadFromItsFileAndSoundData) {
    // Compiled as the file was read, with every component type registered: each moment's type has
    // its operation.
    const auto& file = Content::LoadAsset<AnimatorControllerAsset>("animation/soldier");
    ASSERT_NE(file.graph, nullptr);
    const AnimatorGraph& soldier = *file.graph;
    EXPECT_EQ(soldier.name(), "Soldier");
    EXPECT_EQ(soldier.params().size(), 4u);
    EXPECT_EQ(soldier.states().size(), 7u);
    EXPECT_EQ(soldier.states()[static_cast<std::size_t>(soldier.defaultState())].name, "Idle");
    for (const char* s : {"BowAttack", "HammerAttack", "SpearAttack", "FistAttack"}) {
        const int i = soldier.FindState(Animator::StringToHash(s));
        // A missing state gives a negative index; cast to size_t that would become a huge
        // subscript, so the test has to stop here.
        ASSERT_GE(i, 0) << s;
        const auto& st = soldier.states()[static_cast<std::size_t>(i)];
        ASSERT_EQ(st.moments.size(), 2u) << s;
        EXPECT_EQ(st.moments[0].operation, "ApplyDamage");
        EXPECT_EQ(st.moments[0].component, "Character");
        EXPECT_EQ(st.moments[1].operation, "AttackFinished");
        EXPECT_EQ(st.moments[1].component, "WarriorBehaviour");
        // Both comparisons are strict: the blow comes before the finish, and the finish falls
        // inside the clip, not on its last instant.
        EXPECT_LT(st.moments[0].time, st.moments[1].time);
        EXPECT_LT(st.moments[1].time, st.length);
        EXPECT_FALSE(st.loop);
    }
}

TEST(SoldierAnimatorController, EverySoldierRunsTheOneGraphOfTheFile) {
    Engine engine;
    std::vector<Animator*> animators;
    engine.Build([&] {
        for (const char* t : {"templates/soldier-blue", "templates/soldier-red", "templates/soldier-archer"})
            animators.push_back(engine.Instantiate(Content::LoadTemplate(t)).GetComponentInChildren<Animator>(true));
    });
    const auto& file = Content::LoadAsset<AnimatorControllerAsset>("animation/soldier");
    for (Animator* a : animators) {
        ASSERT_NE(a, nullptr);
        // Compares addresses, not contents, so an animator holding an equal graph of its own would
        // fail.
        EXPECT_EQ(a->graph(), file.graph.get());
        EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    }
}

}  // namespace
