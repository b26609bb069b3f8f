/*
 * Builds the soldier's animation state machine and registers it during static initialization. One
 * weapon table drives the attack clips, their states and their transitions, so a new weapon is one
 * more row. Its indices must equal the Weapon enum values, which the weapon rack sends to the
 * animator.
 */
#include "game/combat/SoldierAnimatorController.h"

using namespace phx;

AnimatorController SoldierAnimatorController() {
    using M = AnimatorConditionMode;
    AnimatorControllerBuilder b("Soldier");
    // The default of 1 is the bow, matching the rack's initial index; a rack that starts with the
    // bow sends no value of its own.
    b.Float("Speed", 0.0f).Bool("Blocking", false).Int("Weapon", 1).Trigger("Attack");
    b.Clip("Idle", 1.0f, true).Clip("Run", 0.7f, true).Clip("Block", 1.0f, true);
    struct Weapon {
        const char* state;
        int index;
        float length, hit;
    };
    // Hit where the blow lands in each swing; the end a little before the clip's last frame so the
    // warrior is free again as the arm comes back.
    const Weapon weapons[] = {{"BowAttack", 1, 1.0f, 0.55f},
                              {"HammerAttack", 2, 1.1f, 0.6f},
                              {"SpearAttack", 3, 0.9f, 0.45f},
                              {"FistAttack", 4, 0.7f, 0.35f}};
    for (const Weapon& w : weapons) {
        b.Clip(w.state, w.length, false)
            .Moment(w.hit, "ApplyDamage", "Character")
            .Moment(w.length * 0.95f, "AttackFinished", "WarriorBehaviour");
    }
    b.State("Idle", "Idle").State("Run", "Run").State("Blocking", "Block");
    for (const Weapon& w : weapons) b.State(w.state, w.state);
    b.DefaultState("Idle");
    for (const Weapon& w : weapons)
        b.Transition("", w.state, true).When("Attack", M::If).When("Weapon", M::Equals, static_cast<float>(w.index));
    b.Transition("Idle", "Blocking").When("Blocking", M::If);
    b.Transition("Run", "Blocking").When("Blocking", M::If);
    b.Transition("Blocking", "Idle").When("Blocking", M::IfNot);
    // At exactly 0.1 neither this condition nor the reverse one holds, so the current state stays.
    b.Transition("Idle", "Run").When("Speed", M::Greater, 0.1f);
    b.Transition("Run", "Idle").When("Speed", M::Less, 0.1f);
    // The return waits for the full clip, after the moment at 95 percent: the hammer reports
    // AttackFinished at 1.045 of 1.1 seconds.
    for (const Weapon& w : weapons) b.Transition(w.state, "Idle").ExitTime(1.0f);
    return b.Build();
}

namespace {
const bool kRegistered = [] {
    RegisterAnimatorController(SoldierAnimatorController());
    return true;
}();
}  // namespace
