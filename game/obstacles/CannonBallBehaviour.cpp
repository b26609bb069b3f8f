/*
 * Ends a ball's flight where it stands: leftovers and feedback first, then a sphere query that
 * kills characters, then removal from play. Initiliaze has to come before Explode, which takes its
 * radius and layer mask from it. The leftovers are remembered per ball, so they are reused only
 * when the ball itself is kept and fired again.
 */
#include "game/obstacles/CannonBallBehaviour.h"

#include "game/combat/Character.h"
#include "game/combat/Health.h"
#include "game/ui/Feedback.h"
#include "platform/animation/particles.h"
#include "platform/physics/physics.h"
#include "platform/content/registry.h"

#include <array>

PHX_REGISTER_COMPONENT(CannonBallBehaviour, [](auto& t) {
    t.Field("ExplosionParts", &CannonBallBehaviour::ExplosionParts);
    t.Field("Crater", &CannonBallBehaviour::Crater);
    t.Operation("Explode", &CannonBallBehaviour::Explode);
});

void CannonBallBehaviour::Initiliaze(float radius, phx::LayerMask enemyLayer) {
    _radius = radius;
    _enemyLayer = enemyLayer;
}

namespace {

// What a fresh copy does on waking: effects that play on awake start, through the whole hierarchy.
void Replay(phx::GameObject& o) {
    // Stops the recursion too, so nothing below an inactive object is played.
    if (!o.activeInHierarchy()) return;
    if (phx::ParticleEffect* p = o.GetComponent<phx::ParticleEffect>(); p && p->playOnAwake) p->Play(false);
    for (phx::GameObject* c : o.children()) Replay(*c);
}

// The leftover kept in `kept`, moved to `at`; copied from `t` when there is none yet.
phx::GameObject* Leave(phx::Engine& e, const phx::Template& t, phx::ObjectRef& kept, phx::Vec3 at) {
    phx::GameObject* o = kept.get();
    // An object about to be destroyed can still be reached through the reference, but it counts as
    // gone and is replaced.
    if (o && !o->destroyRequested()) {
        o->SetPosition(at);
        o->SetRotation(phx::IdentityRotation());
        return o;
    }
    kept = e.Instantiate(t, at, phx::IdentityRotation());
    // Null tells Explode that the leftover is a new copy; only one that was moved needs Replay.
    return nullptr;
}

}  // namespace

void CannonBallBehaviour::Explode() {
    const phx::Vec3 at = gameObject().position();
    if (ExplosionParts) {
        if (phx::GameObject* again = Leave(engine(), ExplosionParts, explosion_, at)) Replay(*again);
    }
    if (Crater) Leave(engine(), Crater, crater_, at);
    if (Feedback::CannonBlast.HasSubscribers()) Feedback::CannonBlast.Raise(at);
    std::array<phx::Collider*, kMaxVictims> found{};
    const int n = phx::Physics::Of(engine()).OverlapSphere(at, _radius, _enemyLayer, found);
    for (int i = 0; i < n; ++i) {
        Character* c = found[static_cast<std::size_t>(i)]->gameObject().GetComponent<Character>();
        // A character with several colliders can turn up more than once, so its state is tested
        // again at each hit.
        if (!c || c->IsDying()) continue;
        if (Health* h = c->GetHealth(); h && !h->IsDead()) h->Kill();
    }
    if (reusable)
        gameObject().SetActive(false);
    else
        engine().Destroy(gameObject());
}
