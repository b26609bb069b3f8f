#pragma once
// Something a ranged weapon launches: it is told its damage and its target, and Reset starts a
// flight from where it stands now.

#include "platform/core/engine.h"
#include "platform/core/types.h"

class Health;

class IProjectile : public phx::Component {
public:
    float damage = 0.0f;

    void SetDamage(float value) { damage = value; }
    virtual void SetDirection(phx::Vec3 direction) = 0;
    virtual void SetTraget(Health* target) = 0;
    virtual void Reset() = 0;
};
