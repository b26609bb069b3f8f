/*
 * Eases the object's height and depth each late frame toward the marker plus offsetPos, while the
 * sideways coordinate is pinned to kFixedX whatever the marker does. With no marker set, or once
 * it is gone, the camera stays where it is.
 */
#include "game/crowd/GroupCamera.h"

#include "platform/content/registry.h"

#include <algorithm>

PHX_REGISTER_COMPONENT(GroupCamera, [](auto& t) {
    t.Field("offsetPos", &GroupCamera::offsetPos);
    t.Field("AveragePos", &GroupCamera::AveragePos);
    t.Field("lerpSpeed", &GroupCamera::lerpSpeed);
    t.Operation("SetAveragePos", &GroupCamera::SetAveragePos);
    t.Operation("Disconnect", &GroupCamera::Disconnect);
});

void GroupCamera::LateUpdate() {
    phx::GameObject* target = AveragePos.get();
    if (!target) return;
    desiredPosition = target->position() + offsetPos;
    // The clamp keeps a long frame from overshooting: at lerpSpeed 15, a 0.02 s frame covers 0.3
    // of the gap and a 0.1 s frame lands on the target.
    const float f = std::clamp(engine().clock().deltaTime * lerpSpeed, 0.0f, 1.0f);
    const phx::Vec3 current = gameObject().position();
    tempPosition = phx::Vec3(kFixedX, current.y + (desiredPosition.y - current.y) * f,
                             current.z + (desiredPosition.z - current.z) * f);
    gameObject().SetPosition(tempPosition);
}
