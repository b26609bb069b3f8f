#pragma once
// Turns its object every late frame to look at `target` (its world position plus `offset`), with the
// world's up: a camera riding a path keeps what it films in the middle of its picture. Without a
// target, or with the target at the object itself, the rotation stays.

#include "platform/core/engine.h"

class LookAtTarget : public phx::Component {
public:
    phx::ObjectRef target;
    phx::Vec3 offset{0.0f};

    void LateUpdate() override;
};
