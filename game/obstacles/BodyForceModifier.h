#pragma once
// Adds one step's force to a body: `direction` (world space, normalised; shorter than 1e-5 gives no
// force) × `force` × the physics step length, in the plain force mode.

#include "game/obstacles/IBodyModifier.h"

class BodyForceModifier : public IBodyModifier {
public:
    float force = 12000.0f;
    phx::Vec3 direction{0.0f, 1.0f, -0.6f};

    phx::Vec3 Force() const;
    void Modify(phx::ObjectRef body) override;
};
