#pragma once
// The cannon's ball: on Explode it leaves its explosion effect and crater where it is, kills every
// character whose collider on its own object lies within `_radius` on a layer of `_enemyLayer`
// (colliders on a character's children do not count), and removes itself. A character already dead
// or dying is not killed again.

#include "platform/engine.h"
#include "platform/types.h"

class CannonBallBehaviour : public phx::Component {
public:
    phx::Template ExplosionParts;
    phx::Template Crater;
    float _radius = 0.0f;
    phx::LayerMask _enemyLayer = 0;

    void Initiliaze(float radius, phx::LayerMask enemyLayer);
    void Explode();

    static constexpr int kMaxVictims = 256;
};
