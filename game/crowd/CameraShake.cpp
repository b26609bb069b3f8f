/*
 * Turns two game events into a fading offset of the object's position. Both handlers end in Shake,
 * which stores a strength and an end time. LateUpdate reads the two each frame and adds the offset
 * to the pose it finds, until the end time passes and it resets them.
 */
#include "game/crowd/CameraShake.h"

#include "game/crowd/FollowerBehaviour.h"
#include "game/flow/GameAction.h"
#include "game/ui/Feedback.h"
#include "platform/content/registry.h"

#include <glm/geometric.hpp>

#include <cmath>

PHX_REGISTER_COMPONENT(CameraShake, [](auto& t) {
    t.Field("amplitude", &CameraShake::amplitude);
    t.Field("seconds", &CameraShake::seconds);
    t.Field("blastDistance", &CameraShake::blastDistance);
    t.Operation("Shake", &CameraShake::Shake);
});

void CameraShake::OnCreate() { crowd_ = engine().FindFirst<FollowerBehaviour>(); }

void CameraShake::OnEnable() {
    Feedback::CannonBlast.Subscribe(this, &CameraShake::Blast);
    GameAction::OnDoorsDestroyed.Subscribe(this, &CameraShake::DoorsDown);
}

void CameraShake::OnDisable() {
    Feedback::CannonBlast.Unsubscribe(this, &CameraShake::Blast);
    GameAction::OnDoorsDestroyed.Unsubscribe(this, &CameraShake::DoorsDown);
}

void CameraShake::Blast(phx::Vec3 at) {
    const FollowerBehaviour* crowd = crowd_.get();
    if (!crowd || glm::length(at - crowd->gameObject().position()) > blastDistance) return;
    Shake(1.0f);
}

void CameraShake::Shake(float strength) {
    if (!(amplitude > 0.0f) || !(seconds > 0.0f)) return;
    // A running shake keeps the larger of the two strengths. The end time restarts either way, so
    // a weak shake arriving during a strong one prolongs the strong one.
    strength_ = std::fmax(strength_ * (shaking() ? 1.0f : 0.0f), strength);
    until_ = engine().clock().time + seconds;
}

void CameraShake::LateUpdate() {
    if (!shaking()) return;
    const double now = engine().clock().time;
    if (now >= until_) {
        until_ = -1.0;
        strength_ = 0.0f;
        return;
    }
    // Falls from 1 to 0 and is squared below: halfway through, the offset is down to a quarter of
    // its size.
    const float left = static_cast<float>((until_ - now) / seconds);
    const float a = amplitude * strength_ * left * left;
    const float t = static_cast<float>(now);
    phx::GameObject& o = gameObject();
    const phx::Vec3 right = o.rotation() * phx::Vec3(1.0f, 0.0f, 0.0f);
    const phx::Vec3 up = o.rotation() * phx::Vec3(0.0f, 1.0f, 0.0f);
    // The weights 0.7 and 0.3 add up to 1, which keeps x and y within -1..1 and the offset within
    // the amplitude on each axis.
    const float x = std::sin(t * 53.0f) * 0.7f + std::sin(t * 31.0f + 1.3f) * 0.3f;
    const float y = std::sin(t * 47.0f + 0.7f) * 0.7f + std::sin(t * 29.0f + 2.1f) * 0.3f;
    o.SetPosition(o.position() + (right * x + up * y) * a);
}
