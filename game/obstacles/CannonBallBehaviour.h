#pragma once
// The cannon's ball: on Explode it leaves its explosion effect and crater where it is, kills every
// character whose collider on its own object lies within `_radius` on a layer of `_enemyLayer`
// (colliders on a character's children do not count), and leaves play: a `reusable` ball (one its
// cannon keeps) switches its object off, any other removes it. A character already dead or dying is
// not killed again.
//
// Each ball copies its explosion and crater once and afterwards moves them to the new blast: the
// crater stands at the latest blast, the explosion replays there the effects that play on waking
// (bursts still in the air go on). One removed meanwhile is copied again.

#include "platform/core/engine.h"
#include "platform/core/types.h"

class CannonBallBehaviour : public phx::Component {
public:
    phx::Template ExplosionParts;
    phx::Template Crater;
    float _radius = 0.0f;
    phx::LayerMask _enemyLayer = 0;
    bool reusable = false;

    void Initiliaze(float radius, phx::LayerMask enemyLayer);
    void Explode();

    static constexpr int kMaxVictims = 256;

private:
    phx::ObjectRef explosion_, crater_;
};
