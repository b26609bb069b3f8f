/*
 * Scales the child flames on each update from one shared height, which moves towards 1 or 0 as the
 * source effect plays or stops.
 */
#include "game/obstacles/FireWallFlames.h"

#include "platform/animation/particles.h"
#include "platform/content/registry.h"
#include "platform/render/render.h"

#include <algorithm>
#include <cmath>

PHX_REGISTER_COMPONENT(FireWallFlames, [](auto& t) {
    t.Field("source", &FireWallFlames::source);
    t.Field("riseSeconds", &FireWallFlames::riseSeconds);
});

void FireWallFlames::Start() { Update(); }

void FireWallFlames::Update() {
    const phx::ParticleEffect* effect = source.get();
    const bool on = effect && effect->isPlaying();
    const float dt = engine().clock().deltaTime;
    time += dt;
    // The default 0.15 s and a frame of 0.03 s give a step of 0.2, so five frames to full height;
    // a riseSeconds of zero or less gets there in one.
    const float step = riseSeconds > 0.0f ? dt / riseSeconds : 1.0f;
    height = std::clamp(height + (on ? step : -step), 0.0f, 1.0f);
    int i = 0;
    for (phx::GameObject* flame : gameObject().children()) {
        const float phase = static_cast<float>(i++) * 1.7f;
        phx::MeshRenderer* r = flame->GetComponent<phx::MeshRenderer>();
        if (r) r->SetEnabled(height > 0.02f);
        if (height <= 0.02f) continue;
        // The product of the sines stays within -1..1, so the factor stays within 0.56..1 and no
        // flame exceeds `height`.
        const float flicker = 0.78f + 0.22f * std::sin(time * 9.0f + phase) * std::sin(time * 5.3f + phase * 0.6f);
        const float wide = 0.9f + 0.1f * std::sin(time * 7.0f + phase);
        flame->SetLocalScale(phx::Vec3(wide, height * flicker, wide));
    }
}
