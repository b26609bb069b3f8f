/*
 * Initialize stamps the start time, and while a flight is on each Update turns the elapsed game
 * time into a progress value that places the object on the arc.
 */
#include "game/obstacles/ProjectileMovement.h"

#include "platform/content/registry.h"

#include <cmath>

PHX_REGISTER_COMPONENT(ProjectileMovement, [](auto& t) {
    t.Field("height", &ProjectileMovement::height);
    t.Field("time", &ProjectileMovement::time);
    t.Field("OnTargetReached", &ProjectileMovement::OnTargetReached);
});

void ProjectileMovement::Initialize(phx::Vec3 initial, phx::Vec3 final, float arcHeight, float flightTime) {
    initialPosition = initial;
    finalPosition = final;
    height = arcHeight;
    time = flightTime;
    startTime = engine().clock().time;
    move = true;
}

float ProjectileMovement::Progress() const {
    if (!(time > 0.0f) || !std::isfinite(time)) return 1.0f;
    // With time 2, half a second after the start gives 0.25.
    return static_cast<float>((engine().clock().time - startTime) / time);
}

void ProjectileMovement::Update() {
    if (!move) return;
    const float t = Progress();
    if (t >= 1.0f) {
        // The flight is closed before the event is raised, so a handler may call Initialize again
        // and its new flight survives the return.
        gameObject().SetPosition(finalPosition);
        move = false;
        OnTargetReached.Invoke();
        return;
    }
    gameObject().SetPosition(parabola.GetParabola(initialPosition, finalPosition, height, t));
}
