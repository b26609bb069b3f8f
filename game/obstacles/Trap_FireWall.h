#pragma once
// A fire wall: flames and a deadly volume that its trap timer switches on and off. The volume
// follows the flames 0.2 game seconds later in both directions; switches made within those 0.2 s
// reach the volume in the order they were made. The timer is started at the level's start (ignored
// when it already runs). Characters already inside the volume when it comes on enter it then, so
// they die too (the volume's trigger reports them as new entries).

#include "platform/core/engine.h"

#include <array>

namespace phx {
class Collider;
class ParticleEffect;
}  // namespace phx
class TrapTimer;

class Trap_FireWall : public phx::Component {
public:
    phx::Ref<phx::ParticleEffect> trapParticles;
    phx::Ref<phx::Collider> trapCollider;

    static constexpr float kColliderLag = 0.2f;

    void EnableWall();
    void DisableWall();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void EnableTimer();
    void EnableCollider();
    void DisableCollider();
    void QueueSwitch(bool on);

    struct Switch {
        double due;
        bool on;
    };
    // A ring of the volume's pending switches: fixed, so switching never allocates.
    std::array<Switch, 16> pending{};
    int pendingFirst = 0, pendingCount = 0;
    phx::Ref<TrapTimer> timer;
};
