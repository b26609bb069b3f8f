#pragma once
// Keeps the crowd in sight: every late frame, each prop whose box comes between the camera on its own
// object and the crowd's centre (within `margin`) fades toward `fadedOpacity`, and fades back once it
// is out of the way, both over `fadeSeconds`. Props, and the 3D labels, that the crowd has left more
// than `behindDistance` behind it (toward the camera) fade out too, so a gate just passed does not
// fill the bottom of the picture cut in half. Props are the mesh renderers present when it starts, the
// characters and what they carry left out (they are what is looked at). The crowd's centre is its
// group's average position, `focusHeight` above the ground.
//
// Assumes: it runs after the camera it sits on has been placed for the frame (a later component of the
// same object, or a later object).

#include "platform/core/engine.h"

#include <vector>

class FollowerBehaviour;
namespace phx {
class MeshRenderer;
class TextLabel3D;
}  // namespace phx

class OccluderFade : public phx::Component {
public:
    float fadedOpacity = 0.25f;
    float fadeSeconds = 0.2f;
    float margin = 0.6f;
    float focusHeight = 0.9f;
    float behindDistance = 4.0f;

    // The point the camera must see: the crowd's centre, or false when there is no crowd.
    bool Focus(phx::Vec3& out) const;

    void Start() override;
    void LateUpdate() override;

private:
    phx::Ref<FollowerBehaviour> crowd;
    std::vector<phx::Ref<phx::MeshRenderer>> props;
    std::vector<phx::Ref<phx::TextLabel3D>> labels;
};
