// A soldier's pose follows its animation state: the run bobs, blocking raises the shield arm, each
// weapon swings to its own height and back.

#include "game/combat/CharacterLook.h"
#include "platform/animation/animation.h"

#include <gtest/gtest.h>

namespace {

int Id(const char* state) { return phx::Animator::StringToHash(state); }

TEST(CharacterLook, EachStateHasItsOwnPose) {
    const phx::Vec4 run = CharacterLook::PoseFor(Id("Run"), 0.25f);
    EXPECT_GT(run.x, 0.05f) << "the run lifts the body";
    EXPECT_NEAR(CharacterLook::PoseFor(Id("Run"), 0.0f).x, 0.0f, 1e-6f) << "and lands it";
    EXPECT_GT(run.y, run.z) << "the arms swing against each other";
    const phx::Vec4 later = CharacterLook::PoseFor(Id("Run"), 0.75f);
    EXPECT_LT(later.y, later.z);
    EXPECT_FLOAT_EQ(CharacterLook::PoseFor(Id("Blocking"), 0.3f).z, 1.0f) << "the shield arm is up";
    EXPECT_LT(CharacterLook::PoseFor(Id("Idle"), 0.3f).z, 0.5f);

    struct Swing {
        const char* state;
        float peak;
    };
    for (const Swing& s : {Swing{"HammerAttack", 1.4f}, Swing{"SpearAttack", 0.8f}, Swing{"FistAttack", 0.9f}}) {
        EXPECT_NEAR(CharacterLook::PoseFor(Id(s.state), 0.5f).y, s.peak, 1e-4f) << s.state << " at its height";
        EXPECT_NEAR(CharacterLook::PoseFor(Id(s.state), 1.0f).y, 0.0f, 1e-4f) << s.state << " back down";
    }
}

}  // namespace
