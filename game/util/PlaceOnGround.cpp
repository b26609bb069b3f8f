/*
 * One raycast decides: a miss destroys the object, a hit aligns and moves it.
 */
#include "game/util/PlaceOnGround.h"

#include "platform/physics/physics.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(PlaceOnGround, [](auto& t) {
    t.LayerMaskField("groundLayer", &PlaceOnGround::groundLayer);
    t.Operation("Place", &PlaceOnGround::Place);
});

void PlaceOnGround::Place() {
    phx::GameObject& o = gameObject();
    const phx::Vec3 up = o.up();
    phx::RaycastHit hit;
    if (!phx::Physics::Of(engine()).Raycast(o.position() + up * kLift, -up, kReach, groundLayer, hit)) {
        engine().Destroy(o);
        return;
    }
    // Turn first: the clearance below is measured along the new up, not the old one.
    o.SetUp(hit.normal);
    o.SetPosition(hit.point + o.up() * kClearance);
}
