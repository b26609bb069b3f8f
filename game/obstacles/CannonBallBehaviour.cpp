#include "game/obstacles/CannonBallBehaviour.h"

#include "game/combat/Character.h"
#include "game/combat/Health.h"
#include "platform/physics.h"
#include "platform/registry.h"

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

void CannonBallBehaviour::Explode() {
    const phx::Vec3 at = gameObject().position();
    if (ExplosionParts) engine().Instantiate(ExplosionParts, at, phx::IdentityRotation());
    if (Crater) engine().Instantiate(Crater, at, phx::IdentityRotation());
    std::array<phx::Collider*, kMaxVictims> found{};
    const int n = phx::Physics::Of(engine()).OverlapSphere(at, _radius, _enemyLayer, found);
    for (int i = 0; i < n; ++i) {
        Character* c = found[static_cast<std::size_t>(i)]->gameObject().GetComponent<Character>();
        if (!c || c->IsDying()) continue;
        if (Health* h = c->GetHealth(); h && !h->IsDead()) h->Kill();
    }
    engine().Destroy(gameObject());
}
