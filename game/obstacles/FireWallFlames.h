#pragma once
// The look of a fire wall's flames: the mesh renderers of its object's children rise to full height
// while the wall's particle effect plays (the wall is on) and sink away when it stops, each flickering
// at its own pace. Only looks: it reads the effect and writes its children's scale, never the rules.

#include "platform/core/engine.h"

namespace phx {
class ParticleEffect;
}

class FireWallFlames : public phx::Component {
public:
    phx::Ref<phx::ParticleEffect> source;
    float riseSeconds = 0.15f;

    float Height() const { return height; }  // 0 down .. 1 full

    void Start() override;
    void Update() override;

private:
    float height = 0.0f;
    float time = 0.0f;
};
