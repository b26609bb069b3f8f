#pragma once
// The running camera: behind and above the crowd's look-at marker, aligned with the level path,
// easing toward that place every frame.
// `rotaionSpeed` keeps the spelling the game has always used: content files name the field so.

#include "platform/core/engine.h"
#include "platform/navigation/path.h"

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
