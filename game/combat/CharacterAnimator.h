#pragma once
// The four animation parameters of a soldier's model, addressed by ids hashed once from their names.

#include "platform/core/engine.h"

#include <cstdint>

namespace phx {
class Animator;
}

class CharacterAnimator : public phx::Component {
public:
    void SetSpeed(float speed);
    void SetBlocking(bool blocking);
    void SetWeapon(int weaponIndex);
    void Attack();

    phx::Animator* animator() const;
    void OnCreate() override;

    // The parameters' ids (their names hashed).
    static int SpeedId();
    static int BlockingId();

private:
    phx::Ref<phx::Animator> animator_;
    int speedId = 0, blockingId = 0, weaponId = 0, attackId = 0;
};
