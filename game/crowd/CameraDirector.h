#pragma once
// Chooses what the player sees: the finale camera once the level is won, the fight camera while the
// crowd fights a two-sided fight, the running camera otherwise. It places its own object (the one the
// renderer draws from) on the chosen camera's pose every late frame, blending from where it was over
// blendSeconds when the choice changes (smoothed, so the picture neither jumps nor lurches). A camera
// that is missing falls back to the running one; with none at all the object stays where it is.
//
// Assumes: it is created after the cameras it follows, so within a late frame they have moved first.

#include "platform/core/engine.h"

class FollowerBehaviour;

class CameraDirector : public phx::Component {
public:
    enum class Shot { Running, Fight, Finale };

    phx::ObjectRef runningCamera;
    phx::ObjectRef fightCamera;
    phx::ObjectRef finaleCamera;
    float blendSeconds = 0.5f;

    Shot Current() const { return shot; }
    // What it would choose now.
    Shot Choose() const;
    // 0..1 of the blend toward the current shot; 1 once it has settled.
    float BlendProgress() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void LateUpdate() override;

private:
    void OnLevelCompleted() { won = true; }
    phx::GameObject* CameraOf(Shot s) const;

    phx::Ref<FollowerBehaviour> crowd;
    Shot shot = Shot::Running;
    bool won = false;
    float blendTime = 0.0f;
    phx::Vec3 fromPosition{0.0f};
    phx::Rotation fromRotation{1.0f, 0.0f, 0.0f, 0.0f};
};
