// The running camera behind the crowd's marker and the fight camera on the group's centre.

#include "game/combat/Character.h"
#include "game/combat/CharactersGroup.h"
#include "game/crowd/CameraPathFollower.h"
#include "game/crowd/GroupCamera.h"
#include "game/crowd/OccluderFade.h"
#include "platform/render/render.h"
#include "support/level_fixture.h"

using namespace phx;
using phx::test::LevelFixture;
using phx::test::LevelOptions;

namespace {

void ExpectNear(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class CameraTest : public LevelFixture {
protected:
    // The path runs along +z: with angle 30 and distance 10 the place is 5 above and 8.66 behind.
    static Vec3 PlaceFor(Vec3 marker) { return marker + Vec3(0.0f, 5.0f, -8.660254f); }

    CameraPathFollower& RunningCamera() {
        CameraPathFollower* c = nullptr;
        engine.Build([&] { c = &engine.CreateObject("Main Camera").AddComponent<CameraPathFollower>(); });
        return *c;
    }
    // Frames of `seconds` of game time each (the engine caps a frame's real time at a third of a second).
    void GameFrames(float seconds, int n) {
        engine.SetTimeScale(seconds / 0.25f);
        engine.SetHeadlessFrameTime(0.25f);
        engine.StepFrames(n);
        engine.SetTimeScale(1.0f);
    }
};

}  // namespace

TEST_F(CameraTest, TheRunningCameraStartsInPlaceThenEasesFivePercentAFrameOrJumpsOnALongFrame) {
    BuildLevel(LevelOptions{.startingAmount = 1});
    lookAt->SetPosition(Vec3(0, 0, 10));
    CameraPathFollower& camera = RunningCamera();
    GameObject& o = camera.gameObject();
    engine.StepFrames(1);
    ExpectNear(o.position(), PlaceFor(Vec3(0, 0, 10)));
    const Vec3 view = o.forward();
    ExpectNear(view, glm::normalize(Vec3(0, -5.0f, 8.660254f)));

    lookAt->SetPosition(Vec3(0, 0, 12));
    const Vec3 before = o.position();
    GameFrames(1.0f / 60.0f, 1);
    ExpectNear(o.position(), before + (PlaceFor(Vec3(0, 0, 12)) - before) * 0.05f);

    lookAt->SetPosition(Vec3(0, 0, 20));
    const Vec3 from = o.position();
    GameFrames(0.5f, 1);
    ExpectNear(o.position(), PlaceFor(Vec3(0, 0, 20)));
    // The look is taken from where the camera stood before it moved.
    ExpectNear(o.forward(), glm::normalize(Vec3(0, 0, 20) - from));
}

TEST_F(CameraTest, TheRunningCameraFreezesNearThePathsEnd) {
    BuildLevel(LevelOptions{.startingAmount = 1});
    lookAt->SetPosition(Vec3(0, 0, 30));
    CameraPathFollower& camera = RunningCamera();
    engine.StepFrames(1);
    EXPECT_TRUE(camera.IsMovementAllowed());
    lookAt->SetPosition(Vec3(0, 0, 40.0f - 0.01f));  // where the crowd stops
    EXPECT_FALSE(camera.IsMovementAllowed());
    const Vec3 at = camera.gameObject().position();
    const Rotation turned = camera.gameObject().rotation();
    engine.StepFrames(30);
    EXPECT_EQ(camera.gameObject().position(), at);
    EXPECT_EQ(camera.gameObject().rotation(), turned);
    // 0.15 before the point 0.05 from the end it still moves.
    lookAt->SetPosition(Vec3(0, 0, 40.0f - 0.2f));
    EXPECT_TRUE(camera.IsMovementAllowed());
}

TEST_F(CameraTest, TheFightCameraFollowsTheGroupInHeightAndDepthAtAFixedSidewaysPlace) {
    BuildLevel(LevelOptions{.startingAmount = 1});
    GroupCamera* camera = nullptr;
    GameObject* rig = nullptr;
    engine.Build([&] {
        rig = &engine.CreateObject("Rig");
        rig->SetPosition(Vec3(0, 0, -3));
        camera = &engine.CreateObject("Fight Camera", rig).AddComponent<GroupCamera>();
        camera->offsetPos = Vec3(7, 9, -9);  // its x is not used
    });
    crowd->FightCamera = *camera;
    engine.StepFrames(1);
    // Before the first frame the crowd hands it its group's marker and detaches it from the rig.
    GameObject& marker = *spawner->group()->AveragedPos;
    EXPECT_EQ(camera->AveragePos, ObjectRef(marker));
    EXPECT_EQ(camera->gameObject().parent(), nullptr);

    camera->SetAveragePos(nullptr);
    GameObject& target = engine.CreateObject("Target");
    target.SetPosition(Vec3(-3, 1, 7));
    camera->gameObject().SetPosition(Vec3(0, 0, 0));
    camera->SetAveragePos(target);
    engine.StepFrames(1);  // 1/60 s: a quarter of the way, x at 5
    ExpectNear(camera->gameObject().position(), Vec3(5, 10 * 0.25f, -2 * 0.25f), 1e-5f);
    GameFrames(0.1f, 1);  // 15 x 0.1 > 1: straight to the target
    ExpectNear(camera->gameObject().position(), Vec3(5, 10, -2));
    EXPECT_EQ(camera->tempPosition, camera->gameObject().position());

    engine.Destroy(target);
    engine.StepFrames(1);
    const Vec3 at = camera->gameObject().position();
    engine.StepFrames(5);
    EXPECT_EQ(camera->gameObject().position(), at);
}

// The fade on the camera: a post standing between the camera and the crowd goes see-through at once
// and fades on down; moved out of the way it comes back whole; a prop and a label the crowd has left
// behind (between it and the camera, below the line of sight) fade away.
TEST_F(CameraTest, PropsInTheWayOrLeftBehindFadeAndComeBack) {
    BuildLevel(LevelOptions{.startingAmount = 4});
    MeshRenderer* post = nullptr;
    MeshRenderer* passed = nullptr;
    TextLabel3D* label = nullptr;
    OccluderFade* fade = nullptr;
    engine.Build([&] {
        GameObject& camera = engine.CreateObject("Main Camera");
        camera.SetPose(Vec3(0, 12, -14), LookRotation(Vec3(0, -12, 14)));
        fade = &camera.AddComponent<OccluderFade>();
        GameObject& p = engine.CreateObject("Post");
        p.SetPosition(Vec3(0, 0, -2));
        post = &p.AddComponent<MeshRenderer>();
        post->mesh = PrimitiveMesh::Box;
        post->size = Vec3(1, 14, 1);
        post->center = Vec3(0, 7, 0);
        GameObject& sill = engine.CreateObject("Sill");
        sill.SetPosition(Vec3(5, 0, -6));
        passed = &sill.AddComponent<MeshRenderer>();
        passed->size = Vec3(1, 0.2f, 1);
        label = &engine.CreateObject("Label").AddComponent<TextLabel3D>();
        label->gameObject().SetPosition(Vec3(-5, 2, -6));
        label->text = "+3";
    });
    engine.StepFrames(1);
    Vec3 focus;
    ASSERT_TRUE(fade->Focus(focus));
    EXPECT_NEAR(focus.z, 0.0f, 1.0f) << "the crowd's centre, where it stands";
    EXPECT_LT(post->fade, 1.0f) << "see-through from the first frame in the way";
    engine.StepFrames(30);
    EXPECT_FLOAT_EQ(post->fade, fade->fadedOpacity);
    EXPECT_FLOAT_EQ(passed->fade, 0.0f);
    EXPECT_FLOAT_EQ(label->fade, 0.0f);

    post->gameObject().SetPosition(Vec3(12, 0, 6));  // beside the crowd, out of the way
    engine.StepFrames(30);
    EXPECT_FLOAT_EQ(post->fade, 1.0f);
}
