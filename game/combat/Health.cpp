/*
 * Keeps a soldier's hit points and announces their changes and its death through wired events.
 * Damage and Kill share one path: both return at once if the soldier is dead or marked as dying,
 * then report the new health, and only then call Die, so listeners see zero health before they
 * hear of the death.
 */
#include "game/combat/Health.h"

#include "game/combat/Character.h"
#include "game/combat/CharacterLook.h"
#include "game/ui/Feedback.h"
#include "platform/content/registry.h"

#include <cmath>
#include <limits>

PHX_REGISTER_COMPONENT(Health, [](auto& t) {
    t.Field("maxHealth", &Health::maxHealth);
    t.Field("initialShield", &Health::initialShield);
    t.Field("OnDead", &Health::OnDead);
    t.Operation("InitializeHealth", &Health::InitializeHealth);
    t.Operation("Damage", &Health::Damage);
    t.Operation("Kill", &Health::Kill);
    t.Operation("ApplyShield", &Health::ApplyShield);
});

void Health::OnCreate() {
    character_ = GetComponent<Character>();
    look_ = GetComponent<CharacterLook>();
    InitializeHealth(maxHealth);
}

void Health::Start() {
    if (initialShield) ApplyShield(true);
}

void Health::ApplyShield(bool state) {
    isShielded = state;
    if (Character* c = character_.get()) c->NoteShield(state);
}

// Leaves isDead and dying as they are, so fresh health does not bring a dead soldier back.
void Health::InitializeHealth(float maximalHealth) {
    maxHealth = maximalHealth;
    health = maximalHealth;
    OnHealthInitialized.Invoke(maximalHealth, maximalHealth);
}

void Health::Damage(float amount) {
    if (isDead || dying) return;
    // The sign of the amount is dropped, so a negative one hurts instead of healing: 30 health and
    // an amount of -40 give fmax(-10, 0) = 0.
    health = std::fmax(health - std::fabs(amount), 0.0f);
    OnHealthChanged.Invoke(health, maxHealth);
    // Below the smallest positive float: only exactly 0 is death, however small the health left.
    if (health < std::numeric_limits<float>::denorm_min()) {
        Die();
        return;
    }
    if (CharacterLook* look = look_.get()) look->Flash();
    if (Feedback::CharacterHit.HasSubscribers())
        if (Character* c = character_.get()) Feedback::CharacterHit.Raise(*c);
}

void Health::Kill() {
    if (isDead || dying) return;
    health = 0.0f;
    OnHealthChanged.Invoke(0.0f, maxHealth);
    Die();
}

void Health::Die() {
    // Set before the listeners run, so a Damage or Kill called from an OnDead listener returns at
    // once.
    isDead = true;
    OnDead.Invoke();
}
