/*
 * Places the arrow afresh each frame from a fixed start, the target's current position and the
 * elapsed share of the flight time, so no error builds up between frames. A shot has to set the
 * target and the damage and put the arrow at its start before Reset, which records that position
 * and the clock as the flight's origin.
 */
#include "game/combat/ArrowProjectile.h"

#include "game/combat/Health.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(ArrowProjectile, [](auto& t) {
    t.Field("damage", static_cast<float ArrowProjectile::*>(&ArrowProjectile::damage));
    t.Field("OnArrowDestroyed", &ArrowProjectile::OnArrowDestroyed);
    t.Operation("SetDamage", &ArrowProjectile::SetDamage);
    t.Operation("Reset", &ArrowProjectile::Reset);
});

void ArrowProjectile::SetTraget(Health* target) { targetHealth = target; }

Health* ArrowProjectile::TargetHealth() const { return targetHealth.get(); }

void ArrowProjectile::Reset() {
    startPos = gameObject().position();
    startTime = engine().clock().time;
}

void ArrowProjectile::Update() {
    // Update runs only while the arrow is shown: a hidden arrow's object is inactive.
    Health* target = targetHealth.get();
    if (!target) {
        gameObject().SetActive(false);
        return;
    }
    targetPosition = target->gameObject().position() + phx::Vec3(0.0f, 1.0f, 0.0f);
    // With time at 0.5, an arrow reset 0.25 s ago gets t = 0.5. The value is not clamped, so the
    // last frame usually passes slightly more than 1 to the parabola.
    const float t = static_cast<float>((engine().clock().time - startTime) / static_cast<double>(time));
    parabolaPos = parabola.GetParabola(startPos, targetPosition, height, t);
    gameObject().SetPosition(parabolaPos);
    const phx::Vec3 along = targetPosition - parabolaPos;
    // Arriving, the arrow is on its aim point: it keeps the heading it flew with.
    if (glm::length(along) > 0.00001f) gameObject().SetRotation(phx::LookRotation(glm::normalize(along)));
    if (t >= 1.0f) {
        if (!target->IsShielded()) target->Damage(damage);
        // Raised after the damage and before hiding, so listeners find the arrow still active at
        // its final position.
        OnArrowDestroyed.Invoke();
        gameObject().SetActive(false);
    }
}
