#pragma once
// A cannon beside the track that fires balls at a fixed target point: each Shoot sends a ball from
// the muzzle on an arc to where the target is at that moment, to explode there. Several may fly at
// once. Balls are kept for reuse: a shot takes one that has exploded (switched off, reset to a fresh
// ball's state) and copies the ball template only when all are flying, so a cannon firing steadily
// allocates nothing after its first shots. A ball removed by anyone else is simply replaced. Before
// its first frame the cannon turns its model to face away from the target. Without a muzzle, a
// target or a ball template a shot does nothing but flash.

#include "platform/core/engine.h"
#include "platform/core/types.h"

#include <vector>

namespace phx {
class ParticleEffect;
}

class CannonBehaviour : public phx::Component {
public:
    phx::LayerMask enemylayer = 0;
    float explosionRadius = 0.0f;
    phx::ObjectRef Muzzle;
    phx::ObjectRef Target;
    float height = 0.0f;
    float time = 0.0f;
    phx::Template projectileTemplate;
    phx::ObjectRef Model;
    phx::Ref<phx::ParticleEffect> MuzzleFlash;

    // The ball fired, or none.
    phx::GameObject* Fire();
    void Shoot() { Fire(); }

    void Start() override;

private:
    std::vector<phx::ObjectRef> balls_;  // every ball this cannon made that still exists
};
