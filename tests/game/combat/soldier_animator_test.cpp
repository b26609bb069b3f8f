// The soldier's animation controller: registered at start-up, sound data, moments on the game's
// fighting components.

#include "game/combat/SoldierAnimatorController.h"
#include "platform/animation.h"

#include <gtest/gtest.h>

using namespace phx;

namespace {

TEST(SoldierAnimatorController, IsRegisteredAndSoundData) {
    ASSERT_NE(FindAnimatorController("Soldier"), nullptr);
    // Compiled again now that every component type has registered: each moment's type has its operation.
    auto soldier = AnimatorGraph::Compile(SoldierAnimatorController());
    EXPECT_EQ(soldier->params().size(), 4u);
    EXPECT_EQ(soldier->states().size(), 7u);
    for (const char* s : {"BowAttack", "HammerAttack", "SpearAttack", "FistAttack"}) {
        const int i = soldier->FindState(Animator::StringToHash(s));
        ASSERT_GE(i, 0) << s;
        const auto& st = soldier->states()[static_cast<std::size_t>(i)];
        ASSERT_EQ(st.moments.size(), 2u) << s;
        EXPECT_EQ(st.moments[0].operation, "ApplyDamage");
        EXPECT_EQ(st.moments[0].component, "Character");
        EXPECT_EQ(st.moments[1].operation, "AttackFinished");
        EXPECT_EQ(st.moments[1].component, "WarriorBehaviour");
        EXPECT_LT(st.moments[0].time, st.moments[1].time);
        EXPECT_FALSE(st.loop);
    }
}

}  // namespace
