#pragma once
// What a soldier hits with: it holds the current target and deals a blow when the attack animation
// reaches its hit moment. Weapons derive from it.

#include "platform/engine.h"

class Health;

class IDamageSource : public phx::Component {
public:
    virtual void SetTarget(Health* target) = 0;
    virtual void ApplyDamage() = 0;
};
