#include "game/obstacles/ActionGate.h"

// The side test: the anchor's offset from the gate, normalised, against the gate's right axis; a
// negative dot product is the left half. The trigger entry finds the crowd controller on the
// collider's object or above it and requires the collider to sit on that object's layer, which keeps
// a scanner child (on a layer of its own) from firing the gate early.

#include "game/crowd/FollowerBehaviour.h"
#include "game/obstacles/ActionGateView.h"
#include "game/ui/Feedback.h"
#include "platform/physics/physics.h"
#include "platform/content/registry.h"

#include <glm/geometric.hpp>

PHX_REGISTER_COMPONENT(ActionGate, [](auto& t) {
    t.Field("gatesAmount", &ActionGate::gatesAmount);
    t.Field("side", &ActionGate::side);
    t.Field("gateData", &ActionGate::gateData);
    t.Field("leftGate", &ActionGate::leftGate);
    t.Field("rightGate", &ActionGate::rightGate);
    t.Field("maxWarriors", &ActionGate::maxWarriors, {1, FollowerBehaviour::kMaxSoldiers});
    t.Operation("GateChanged", &ActionGate::GateChanged);
});

const GateData& ActionGate::SelectGate(const phx::GameObject& target) const {
    if (IsSingle()) return gateData;
    phx::Vec3 d = target.position() - gameObject().position();
    const float len = glm::length(d);
    d = len > 0.00001f ? d / len : phx::Vec3(0.0f);
    return glm::dot(d, gameObject().right()) < 0.0f ? leftGate : rightGate;
}

void ActionGate::OnTriggerEnter(phx::Collider& other) {
    if (used) return;
    FollowerBehaviour* crowd = other.gameObject().GetComponentInParent<FollowerBehaviour>();
    if (!crowd || other.layer() != crowd->gameObject().layer()) return;
    Pass(*crowd);
}

void ActionGate::Pass(FollowerBehaviour& crowd) {
    if (used) return;
    const int n = crowd.WarriorsAmount();
    if (n < 1) return;  // a crowd that is gone stays gone
    const GateData& gate = SelectGate(crowd.gameObject());
    used = true;
    crowd.ChangeWarriorsAmount(GateData::ClampHeadCount(gate.Caluclate(n), maxWarriors));
    if (Feedback::GatePassed.HasSubscribers())
        Feedback::GatePassed.Raise(ActionGateView::Label(gate), GateData::Increases(gate.type));
    if (OnGateUsed.HasSubscribers())
        OnGateUsed.Raise(IsSingle() ? side : (&gate == &leftGate ? Side::Left : Side::Right));
}

void ActionGate::GateChanged() {
    if (OnGateUpdated.HasSubscribers()) OnGateUpdated.Raise();
}
