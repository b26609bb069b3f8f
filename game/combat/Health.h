#pragma once
// A soldier's hit points, shield flag and death. Death happens once; nothing revives. Damage that
// leaves it alive flashes its figure and raises Feedback::CharacterHit.

#include "game/combat/CharacterEvents.h"
#include "platform/core/engine.h"

class Character;
class CharacterLook;

class Health : public phx::Component {
public:
    float maxHealth = 100.0f;
    bool initialShield = false;

    HealthEvent OnHealthInitialized;
    HealthEvent OnHealthChanged;
    phx::WiredEvent<> OnDead;

    bool IsDead() const { return isDead; }
    bool IsShielded() const { return isShielded; }
    float CurrentHealth() const { return health; }

    void InitializeHealth(float maximalHealth);
    void Damage(float amount);
    void Kill();
    // Its character keeps a copy for its step, which reads nothing else of the health.
    void ApplyShield(bool state);
    // A character whose death handling has begun takes no more damage or kills, so it dies once.
    void MarkDying() { dying = true; }
    bool IsDying() const { return dying; }

    void OnCreate() override;
    void Start() override;

private:
    void Die();

    phx::Ref<Character> character_;
    phx::Ref<CharacterLook> look_;
    float health = 100.0f;
    bool isDead = false;
    bool isShielded = false;
    bool dying = false;
};
