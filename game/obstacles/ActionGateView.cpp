/*
 * Turns a gate's data into what the player sees: which poles and panels show, and the text and
 * material on each panel. A drawing begins in Start, or in GateChanged after a short wait, and
 * runs through UpdateGateView, which picks the single or double layout, down to InitializePanel.
 * The view keeps no copy of the gate's data and reads it anew for each redraw. Use of the gate
 * takes a separate path, where OnGateUsed hides one panel and redraws nothing.
 */
#include "game/obstacles/ActionGateView.h"

// Layouts are tables of which of the five objects a layout shows; a panel's look is its label and its
// material, both functions of its GateData alone. The authoring refresh waits on a routine with a
// real-time wait, which resumes on the main thread, where every object change happens.

#include "platform/content/registry.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

PHX_REGISTER_COMPONENT(ActionGateView, [](auto& t) {
    t.Field("leftPole", &ActionGateView::leftPole);
    t.Field("middlePole", &ActionGateView::middlePole);
    t.Field("rightPole", &ActionGateView::rightPole);
    t.Field("leftPlane", &ActionGateView::leftPlane);
    t.Field("rightPlane", &ActionGateView::rightPlane);
    t.Field("increaseActionMaterial", &ActionGateView::increaseActionMaterial);
    t.Field("decreaseActionMaterial", &ActionGateView::decreaseActionMaterial);
    t.Operation("UpdateGateView", &ActionGateView::UpdateGateView);
    t.Operation("GateChanged", &ActionGateView::GateChanged);
    t.Operation("InitializeView", &ActionGateView::InitializeView);
    t.Operation("Unsubscribe", &ActionGateView::Unsubscribe);
});

namespace {

void Show(const phx::ObjectRef& object, bool shown) {
    // A reference that resolves to no object is skipped, so a layout still applies to the objects
    // that are there.
    if (phx::GameObject* o = object.get()) o->SetActive(shown);
}

}  // namespace

const char* ActionGateView::GetSign(GateType type) {
    switch (type) {
    case GateType::Multiplication:
        return "\u00D7";
    case GateType::Addition:
        return "+";
    case GateType::Subtraction:
        return "-";
    case GateType::Division:
        return "\u00F7";
    }
    // Label concatenates the result, so every path has to return a real string; a null pointer
    // there would be undefined behaviour.
    return "";
}

phx::MaterialAsset ActionGateView::GetMaterial(GateType type) const {
    switch (type) {
    case GateType::Multiplication:
    case GateType::Addition:
        return increaseActionMaterial;
    case GateType::Subtraction:
    case GateType::Division:
        return decreaseActionMaterial;
    }
    return nullptr;
}

std::string ActionGateView::Label(const GateData& data) { return GetSign(data.type) + std::to_string(data.amount); }

// Null stands both for a panel that is not there and for a side outside Left/Right, so the single
// null test in each caller covers the two cases.
phx::GameObject* ActionGateView::Plane(Side side) const {
    return side == Side::Left ? leftPlane.get() : side == Side::Right ? rightPlane.get() : nullptr;
}

phx::MaterialAsset ActionGateView::PanelMaterial(Side side) const {
    const phx::GameObject* plane = Plane(side);
    const phx::MeshRenderer* surface = plane ? plane->GetComponentInChildren<phx::MeshRenderer>(true) : nullptr;
    return surface ? surface->sharedMaterial : nullptr;
}

// Has to run before OnEnable: with `gate` still empty, the subscription there would be skipped
// silently.
void ActionGateView::OnCreate() { gate = GetComponent<ActionGate>(); }

void ActionGateView::OnEnable() {
    if (ActionGate* g = gate.get()) g->OnGateUsed.Subscribe(this, &ActionGateView::OnGateUsed);
}

void ActionGateView::OnDisable() {
    if (ActionGate* g = gate.get()) g->OnGateUsed.Unsubscribe(this, &ActionGateView::OnGateUsed);
    // Drops the OnGateUpdated subscription as well. OnEnable does not make that one again, so
    // after a reactivation InitializeView has to be called for GateChanged to be heard.
    Unsubscribe();
}

void ActionGateView::Start() { UpdateGateView(); }

void ActionGateView::UpdateGateView() {
    const ActionGate* g = gate.get();
    if (!g) return;
    if (g->IsSingle())
        UpdateView(g->side, g->gateData);
    else
        UpdateView(g->leftGate, g->rightGate);
}

void ActionGateView::UpdateView(Side side, const GateData& singleGate) {
    // Without this test any other value would get the right-hand layout, since `left` would be
    // false, and no panel would be labelled.
    if (side != Side::Left && side != Side::Right) return;
    const bool left = side == Side::Left;
    Show(leftPole, left);
    Show(middlePole, true);
    Show(rightPole, !left);
    Show(leftPlane, left);
    Show(rightPlane, !left);
    InitializePanel(side, singleGate);
}

void ActionGateView::UpdateView(const GateData& leftGate, const GateData& rightGate) {
    for (const phx::ObjectRef* o : {&leftPole, &middlePole, &rightPole, &leftPlane, &rightPlane}) Show(*o, true);
    InitializePanel(Side::Left, leftGate);
    InitializePanel(Side::Right, rightGate);
}

void ActionGateView::InitializePanel(Side side, const GateData& data) {
    phx::GameObject* plane = Plane(side);
    if (!plane) return;
    // Label and surface are looked up independently, so a panel that lacks one of them still gets
    // the other.
    if (phx::TextLabel3D* label = plane->GetComponentInChildren<phx::TextLabel3D>(true)) label->SetText(Label(data));
    if (phx::MeshRenderer* surface = plane->GetComponentInChildren<phx::MeshRenderer>(true))
        surface->SetSharedMaterial(GetMaterial(data.type));
}

void ActionGateView::OnGateUsed(Side side) {
    // For a single gate the side raised is the gate's own, so the panel hidden is the one its
    // layout shows.
    if (side == Side::Left) Show(leftPlane, false);
    if (side == Side::Right) Show(rightPlane, false);
}

void ActionGateView::InitializeView() {
    if (ActionGate* g = gate.get()) {
        // Removing the subscription first keeps it single however often this is called; a second
        // one would start two redraws for each change.
        g->OnGateUpdated.Unsubscribe(this, &ActionGateView::GateChanged);
        g->OnGateUpdated.Subscribe(this, &ActionGateView::GateChanged);
    }
}

void ActionGateView::Unsubscribe() {
    if (ActionGate* g = gate.get()) g->OnGateUpdated.Unsubscribe(this, &ActionGateView::GateChanged);
}

void ActionGateView::GateChanged() { StartRoutine(Refresh()); }

phx::Routine ActionGateView::Refresh() {
    // The gate is read after the wait, so the redraw shows the data as it is then, not as it was
    // when GateChanged was called.
    co_await phx::WaitRealSeconds{0.01f};
    UpdateGateView();
}
