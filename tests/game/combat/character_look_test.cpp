// A soldier's pose follows its animation state: the run bobs, blocking raises the shield arm, each
// weapon swings to its own height and back. The figure is drawn with the animation's pose of the
// frame, and keeps the pose it had when the look was switched off.

#include "game/combat/CharacterLook.h"
#include "platform/animation/animation.h"
#include "platform/content/content.h"
#include "platform/render/render.h"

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

// The pose the renderer lists for the soldier's figure.
phx::Vec4 DrawnPose(phx::Engine& e) {
    phx::Renderer& renderer = *phx::Renderer::Of(e);
    renderer.GatherFrame(540, 960);
    const auto& figures = renderer.frame().opaque[static_cast<int>(phx::PrimitiveMesh::Figure)];
    EXPECT_EQ(figures.size(), 1u);
    return figures.empty() ? phx::Vec4(-1.0f) : figures[0].pose;
}

void ExpectPose(phx::Vec4 got, phx::Vec4 want, const char* when) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], want[i]) << when << ", component " << i;
}

TEST(CharacterLook, TheFigureIsDrawnWithTheFramesPoseAndKeepsItWhenLetGo) {
    phx::Engine e;
    e.SetHeadlessFrameTime(0.02);
    phx::GameObject* soldier = nullptr;
    e.Build([&] {
        phx::GameObject& camera = e.CreateObject("Camera");
        camera.SetPose(phx::Vec3(0, 2, -6), phx::IdentityRotation());
        camera.AddComponent<phx::Camera>();
        soldier = &e.Instantiate(phx::Content::LoadTemplate("templates/soldier-blue"));
    });
    auto* animator = soldier->GetComponentInChildren<phx::Animator>(true);
    auto* figure = soldier->GetComponent<phx::MeshRenderer>();
    auto* look = soldier->GetComponent<CharacterLook>();
    ASSERT_TRUE(animator && figure && look);
    EXPECT_EQ(DrawnPose(e), figure->pose) << "before its first late frame the figure keeps its own pose";

    animator->Play(Id("Run"), 0.1f);
    e.StepFrames(3);
    auto poseNow = [&] {
        const phx::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
        return CharacterLook::PoseFor(info.shortNameHash, info.normalizedTime);
    };
    const phx::Vec4 running = poseNow();
    ExpectPose(DrawnPose(e), running, "running");

    // Switched off, the figure keeps the last pose while the animation runs on; back on, it follows.
    look->SetEnabled(false);
    e.StepFrames(5);
    ASSERT_NE(poseNow(), running) << "the run went on";
    ExpectPose(DrawnPose(e), running, "switched off");
    ExpectPose(figure->pose, running, "switched off, the figure's own pose");
    look->SetEnabled(true);
    e.StepFrames(1);
    ExpectPose(DrawnPose(e), poseNow(), "back on");

    // Gone (at the end of the frame), it leaves the figure that frame's pose and nothing to ask.
    e.Destroy(*look);
    e.StepFrames(1);
    const phx::Vec4 last = poseNow();
    e.StepFrames(2);
    ExpectPose(DrawnPose(e), last, "the look gone");
    EXPECT_EQ(figure->poseSource, nullptr);
}

}  // namespace
