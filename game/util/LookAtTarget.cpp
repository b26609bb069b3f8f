/*
 * Registers the two fields for level data and re-aims the object from current world positions in
 * each late update.
 */
#include "game/util/LookAtTarget.h"

#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(LookAtTarget, [](auto& t) {
    t.Field("target", &LookAtTarget::target);
    t.Field("offset", &LookAtTarget::offset);
});

void LookAtTarget::LateUpdate() {
    const phx::GameObject* t = target.get();
    if (!t) return;
    const phx::Vec3 view = t->position() + offset - gameObject().position();
    // Too short a view gives no usable direction to turn to.
    if (glm::dot(view, view) < 1e-8f) return;
    gameObject().SetRotation(phx::LookRotation(view, phx::kVec3Up));
}
