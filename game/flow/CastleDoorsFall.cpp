/*
 * Runs a one-shot topple: Fall records the starting rotation and raises a flag, and Update then
 * turns the object from that rotation until the time is up and reports to CastleDoors.
 */
#include "game/flow/CastleDoorsFall.h"

#include "game/flow/CastleDoors.h"
#include "platform/content/registry.h"

#include <algorithm>

PHX_REGISTER_COMPONENT(CastleDoorsFall, [](auto& t) { t.Operation("Fall", &CastleDoorsFall::Fall); });

void CastleDoorsFall::Fall() {
    if (falling || fallen) return;
    falling = true;
    elapsed = 0.0f;
    standing = gameObject().localRotation();
}

void CastleDoorsFall::Update() {
    if (!falling) return;
    elapsed += engine().clock().deltaTime;
    // Capped at 1 so that the last frame ends at exactly 90 degrees; at 0.6 s, t is 0.5 and the
    // tilt 22.5 degrees.
    const float t = std::min(elapsed / kFallSeconds, 1.0f);
    // Slow at first, then faster, as a heavy thing falls.
    gameObject().SetLocalRotation(standing * phx::AngleAxis(90.0f * t * t, phx::kVec3Right));
    if (t < 1.0f) return;
    falling = false;
    fallen = true;
    if (CastleDoors* doors = GetComponent<CastleDoors>()) doors->InvokeDoorsDestroyed();
}
