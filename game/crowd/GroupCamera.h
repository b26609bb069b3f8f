#pragma once
// The fight camera: follows the crowd group's average-position marker in height and depth, at a
// fixed sideways position.

#include "platform/core/engine.h"
#include "platform/navigation/path.h"

class GroupCamera : public phx::Component {
public:
    phx::Vec3 offsetPos{0.0f};
    phx::ObjectRef AveragePos;
    phx::Vec3 desiredPosition{0.0f};
    phx::Vec3 tempPosition{0.0f};
    float lerpSpeed = 15.0f;

    static constexpr float kFixedX = 5.0f;

    void SetAveragePos(phx::ObjectRef target) { AveragePos = target; }
    void Disconnect() { gameObject().Detach(true); }
    void LateUpdate() override;
};

// The running camera: behind and above the crowd's look-at marker, aligned with the level path,
// easing toward that place every frame.
namespace phx {
class LevelPath;
}

class CameraPathFollower : public phx::Component {
public:
    float angle = 30.0f;
    float distance = 10.0f;
    float cameraSpeed = 3.0f;
    float rotaionSpeed = 2.0f;
    phx::ObjectRef lookAt;

    phx::Vec3 GetCameraPosition() const;
    phx::Rotation GetLookRotation() const;
    bool IsMovementAllowed() const;

    void OnCreate() override;
    void Start() override;
    void LateUpdate() override;

private:
    // The marker and its closest point on the path: one search serves all three answers a frame.
    struct View {
        const phx::SmoothPath* path = nullptr;
        phx::Vec3 marker{0.0f};
        phx::SmoothPath::Closest closest;
    };
    bool Look(View& view) const;  // false without a path or a marker
    phx::Vec3 CameraPosition(const View& view) const;
    phx::Rotation LookFor(const View& view) const;
    bool MovementAllowed(const View& view) const;

    phx::Ref<phx::LevelPath> path;
};
