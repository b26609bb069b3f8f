/*
 * The level start event starts the timer, while EnableWall and DisableWall switch the flames at
 * once and queue the same switch for the collider. Update later applies the queued switches that
 * are due. Switching on at 1.0 s and off at 1.1 s turns the collider on at 1.2 s and off at 1.3 s.
 */
#include "game/obstacles/Trap_FireWall.h"

// The volume's switches wait in a ring of due times, applied in Update in order. A full ring (a timer
// switching faster than every 12 ms) applies its oldest switch at once to make room.

#include "game/flow/GameAction.h"
#include "game/obstacles/TrapTimer.h"
#include "game/ui/Feedback.h"
#include "platform/animation/particles.h"
#include "platform/physics/physics.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(Trap_FireWall, [](auto& t) {
    t.Field("trapParticles", &Trap_FireWall::trapParticles);
    t.Field("trapCollider", &Trap_FireWall::trapCollider);
    t.Operation("EnableWall", &Trap_FireWall::EnableWall);
    t.Operation("DisableWall", &Trap_FireWall::DisableWall);
});

void Trap_FireWall::OnCreate() { timer = GetComponent<TrapTimer>(); }

// Subscribed only while enabled; OnDisable must remove the same pair, or the static event would
// keep calling this object.
void Trap_FireWall::OnEnable() { GameAction::OnLevelStart.Subscribe(this, &Trap_FireWall::EnableTimer); }

void Trap_FireWall::OnDisable() { GameAction::OnLevelStart.Unsubscribe(this, &Trap_FireWall::EnableTimer); }

void Trap_FireWall::EnableTimer() {
    if (TrapTimer* t = timer.get()) t->StartTimer();
}

void Trap_FireWall::EnableWall() {
    if (phx::ParticleEffect* p = trapParticles.get()) p->Play(true);
    QueueSwitch(true);
    // The position is fetched only when somebody listens.
    if (Feedback::FireWallIgnited.HasSubscribers()) Feedback::FireWallIgnited.Raise(gameObject().position());
}

void Trap_FireWall::DisableWall() {
    if (phx::ParticleEffect* p = trapParticles.get()) p->Stop(true);
    QueueSwitch(false);
}

void Trap_FireWall::QueueSwitch(bool on) {
    // Without this the new entry would land on the oldest one and that switch would be lost.
    if (pendingCount == static_cast<int>(pending.size())) {
        const Switch oldest = pending[static_cast<std::size_t>(pendingFirst)];
        pendingFirst = (pendingFirst + 1) % static_cast<int>(pending.size());
        --pendingCount;
        oldest.on ? EnableCollider() : DisableCollider();
    }
    // The slot after the newest entry, wrapping round: first 14 and count 3 give slot 1 of 16.
    const int at = (pendingFirst + pendingCount) % static_cast<int>(pending.size());
    pending[static_cast<std::size_t>(at)] = Switch{engine().clock().time + kColliderLag, on};
    ++pendingCount;
}

void Trap_FireWall::Update() {
    const double now = engine().clock().time;
    // The lag is constant, so entries are in due order and the first one not yet due ends the
    // loop. After a long frame several switches run here, and the last one decides the collider's
    // state.
    while (pendingCount > 0 && pending[static_cast<std::size_t>(pendingFirst)].due <= now) {
        const bool on = pending[static_cast<std::size_t>(pendingFirst)].on;
        // The entry is removed before the collider changes, so the ring is already consistent if
        // that change leads to another switch.
        pendingFirst = (pendingFirst + 1) % static_cast<int>(pending.size());
        --pendingCount;
        on ? EnableCollider() : DisableCollider();
    }
}

void Trap_FireWall::EnableCollider() {
    if (phx::Collider* c = trapCollider.get()) c->SetEnabled(true);
}

void Trap_FireWall::DisableCollider() {
    if (phx::Collider* c = trapCollider.get()) c->SetEnabled(false);
}
