/*
 * Fires balls from the muzzle and keeps them for later shots. Fire tidies the list of kept balls
 * and looks for an idle one in the same pass, copies the template if it finds none, then gives the
 * ball its blast settings and its flight. Idle means that the ball's own object is switched off,
 * which is how CannonBallBehaviour ends a reusable ball.
 */
#include "game/obstacles/CannonBehaviour.h"

#include "game/obstacles/CannonBallBehaviour.h"
#include "game/obstacles/ProjectileMovement.h"
#include "game/ui/Feedback.h"
#include "platform/animation/particles.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(CannonBehaviour, [](auto& t) {
    t.LayerMaskField("enemylayer", &CannonBehaviour::enemylayer);
    t.Field("projectileTemplate", &CannonBehaviour::projectileTemplate);
    t.Field("explosionRadius", &CannonBehaviour::explosionRadius);
    t.Field("Muzzle", &CannonBehaviour::Muzzle);
    t.Field("Target", &CannonBehaviour::Target);
    t.Field("height", &CannonBehaviour::height);
    t.Field("time", &CannonBehaviour::time);
    t.Field("Model", &CannonBehaviour::Model);
    t.Field("MuzzleFlash", &CannonBehaviour::MuzzleFlash);
    t.Operation("Shoot", &CannonBehaviour::Shoot);
});

void CannonBehaviour::Start() {
    phx::GameObject* model = Model.get();
    const phx::GameObject* target = Target.get();
    // The vector runs from target to cannon: a cannon at the origin and a target at (0, 0, 10)
    // give (0, 0, -10).
    if (model && target) model->SetRotation(phx::LookRotation(gameObject().position() - target->position()));
}

phx::GameObject* CannonBehaviour::Fire() {
    if (phx::ParticleEffect* flash = MuzzleFlash.get()) flash->Play(true);
    const phx::GameObject* muzzle = Muzzle.get();
    const phx::GameObject* target = Target.get();
    if (!muzzle || !target || !projectileTemplate) return nullptr;
    phx::GameObject* ball = nullptr;
    std::size_t kept = 0;
    for (phx::ObjectRef& r : balls_) {  // drops balls removed meanwhile, picks an exploded one
        phx::GameObject* o = r.get();
        if (!o || o->destroyRequested()) continue;
        // Compacts the list in place; `kept` never passes the entry being read. Three entries of
        // which the second is gone end as the first and third, with `kept` at 2.
        balls_[kept++] = r;
        // The first idle ball is taken, but the loop must run on: leaving it early would make the
        // resize drop balls not yet visited.
        if (!ball && !o->activeSelf()) ball = o;
    }
    balls_.resize(kept);
    if (ball) {
        // Moved while still switched off, so that on activation it is already at the muzzle and
        // not at its last blast.
        ball->SetPosition(muzzle->position());
        ball->SetRotation(phx::IdentityRotation());
        ball->SetActive(true);
    } else {
        ball = &engine().Instantiate(projectileTemplate, muzzle->position(), phx::IdentityRotation());
        balls_.push_back(*ball);
    }
    if (CannonBallBehaviour* b = ball->GetComponent<CannonBallBehaviour>()) {
        // Repeated for reused balls, so a changed radius or mask takes effect with the next shot.
        b->Initiliaze(explosionRadius, enemylayer);
        b->reusable = true;
    }
    if (ProjectileMovement* m = ball->GetComponent<ProjectileMovement>())
        m->Initialize(muzzle->position(), target->position(), height, time);
    if (Feedback::CannonShot.HasSubscribers()) Feedback::CannonShot.Raise(muzzle->position());
    return ball;
}
