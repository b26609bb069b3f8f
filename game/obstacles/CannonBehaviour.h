#pragma once
// A cannon beside the track that fires balls at a fixed target point: each Shoot copies the ball
// template at the muzzle and sends it on an arc to where the target is at that moment, to explode
// there. It keeps no reference to its balls; several may fly at once. Before its first frame it turns
// its model to face away from the target. Without a muzzle, a target or a ball template a shot does
// nothing but flash.

#include "platform/engine.h"
#include "platform/types.h"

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
};
