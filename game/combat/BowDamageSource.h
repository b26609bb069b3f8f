#pragma once
// A bow: one arrow, made with the bow and reused for every shot. A shot shows the arrow at the shoot
// point, aims it at the target with the bow's damage and starts its flight. While the arrow is still
// in flight a shot is lost and not counted. After ArrowLimit counted shots every attempt raises
// OnOutOfAmmo and fires nothing. A shot with no target fires nothing and is not counted.
//
// The arrow lives at the scene's root (it flies in world space) and goes with the bow.

#include "game/combat/IDamageSource.h"
#include "platform/content/wired.h"

class IProjectile;

class BowDamageSource : public IDamageSource {
public:
    phx::Template projectileTemplate;
    phx::ObjectRef shootPoint;
    int ArrowLimit = 999;
    phx::WiredEvent<> OnOutOfAmmo;

    int ArrowsUsed() const { return arrowsUsed; }
    IProjectile* Projectile() const;

    void ApplyDamage() override;

    void OnCreate() override;
    void OnDestroy() override;

private:
    phx::Ref<IProjectile> projectile;
    int arrowsUsed = 0;
};
