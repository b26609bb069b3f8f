#pragma once
// An arrow: flies from where it was reset to one unit above its target's origin on a 2-unit arc in
// 0.5 s, whatever the distance, following the target as it moves, pointing along its way. On arrival
// it hurts the target unless the target is shielded then, raises OnArrowDestroyed and hides. A target
// destroyed in flight makes it vanish at once, without damage or event.
//
// The arrow moves only while shown; its bow shows it for a shot and reuses it for the next.

#include "game/combat/IProjectile.h"
#include "game/combat/Parabola.h"
#include "platform/content/wired.h"

class ArrowProjectile : public IProjectile {
public:
    phx::WiredEvent<> OnArrowDestroyed;

    static constexpr float kHeight = 2.0f;
    static constexpr float kFlightSeconds = 0.5f;

    void SetDirection(phx::Vec3 direction) override {}
    void SetTraget(Health* target) override;
    void Reset() override;
    Health* TargetHealth() const;

    void Update() override;

private:
    Parabola parabola;
    phx::Ref<Health> targetHealth;
    phx::Vec3 startPos{0.0f};
    phx::Vec3 targetPosition{0.0f};
    phx::Vec3 parabolaPos{0.0f};
    float height = kHeight;
    float time = kFlightSeconds;
    double startTime = 0.0;
};
