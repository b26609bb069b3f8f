/*
 * Keeps one projectile instance for the bow's whole life and cycles it between hidden and flying.
 * The projectile's active flag doubles as the "in flight" state: a shot sets it, and the
 * projectile clears it when its flight ends, which makes the bow ready again.
 */
#include "game/combat/BowDamageSource.h"

#include "game/combat/Health.h"
#include "game/combat/IProjectile.h"
#include "game/ui/Feedback.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(BowDamageSource, [](auto& t) {
    t.Field("damage", static_cast<float BowDamageSource::*>(&BowDamageSource::damage));
    t.Field("projectileTemplate", &BowDamageSource::projectileTemplate);
    t.Field("shootPoint", &BowDamageSource::shootPoint);
    t.Field("ArrowLimit", &BowDamageSource::ArrowLimit);
    t.Field("OnOutOfAmmo", &BowDamageSource::OnOutOfAmmo);
    t.Operation("ApplyDamage", &BowDamageSource::ApplyDamage);
});

IProjectile* BowDamageSource::Projectile() const { return projectile.get(); }

void BowDamageSource::OnCreate() {
    // Without a template the projectile stays empty, and ApplyDamage then returns before counting
    // a shot.
    if (!projectileTemplate) return;
    const phx::GameObject* point = shootPoint.get();
    const phx::GameObject& from = point ? *point : gameObject();
    phx::GameObject& copy = engine().Instantiate(projectileTemplate, from.position(), from.rotation());
    copy.Detach(true);
    projectile = copy.GetComponent<IProjectile>();
    copy.SetActive(false);
}

void BowDamageSource::OnDestroy() {
    // The arrow was detached from the bow's hierarchy at creation, so removing the bow's object
    // would not take it along.
    if (IProjectile* p = projectile.get()) engine().Destroy(p->gameObject());
}

void BowDamageSource::ApplyDamage() {
    // Tested before the target and the flight state: with ArrowLimit 2, the third attempt raises
    // OnOutOfAmmo even if there is nothing to aim at.
    if (arrowsUsed >= ArrowLimit) {
        OnOutOfAmmo.Invoke();
        return;
    }
    IProjectile* arrow = projectile.get();
    Health* aim = target.get();
    if (!arrow || !aim) return;
    phx::GameObject& o = arrow->gameObject();
    if (o.activeSelf()) return;  // still in flight: this shot is lost
    const phx::GameObject* point = shootPoint.get();
    const phx::GameObject& from = point ? *point : gameObject();
    o.SetActive(true);
    o.SetPose(from.position(), from.rotation());
    arrow->SetTraget(aim);
    arrow->SetDamage(damage);
    ++arrowsUsed;
    // Reset comes after SetPose because the arrow takes its current position as the start of the
    // flight; earlier, it would start from where the last shot ended.
    arrow->Reset();
    if (Feedback::ArrowShot.HasSubscribers()) Feedback::ArrowShot.Raise(from.position());
}
