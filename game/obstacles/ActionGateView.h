#pragma once
// The picture of an arithmetic gate: three poles, one or two panels, each panel labelled with its
// operation ("×2", "+10", "-5", "÷3") and given the increase or the decrease material.
//
// A caller may rely on:
// - A single gate shows the middle pole, the outer pole of its side and that side's panel; double gates
//   show everything. A side outside Left/Right changes nothing.
// - A panel's label is the sign followed by the operand in decimal ("+-4" for an addition of −4); a
//   type outside 1..4 shows the number alone, on no material.
// - When the gate is used, only the used half's panel is hidden; the poles stay.
// - The view listens to its gate only while it is active (subscribed on activation, unsubscribed on
//   deactivation), so a view switched off or destroyed is never called by a gate that outlives it.
// - GateChanged redraws the whole gate 10 ms of real time later, on the main thread; each call
//   starts its own redraw.
// Must assume: each panel carries its surface (a MeshRenderer) on itself or below it, and its label (a
// TextLabel3D) below it.

#include "game/obstacles/ActionGate.h"
#include "platform/content/material.h"

#include <string>

class ActionGateView : public phx::Component {
public:
    phx::ObjectRef leftPole, middlePole, rightPole;
    phx::ObjectRef leftPlane, rightPlane;
    phx::MaterialAsset increaseActionMaterial;
    phx::MaterialAsset decreaseActionMaterial;

    static const char* GetSign(GateType type);
    phx::MaterialAsset GetMaterial(GateType type) const;
    static std::string Label(const GateData& data);
    // The material the panel's surface has now (none for a type outside 1..4).
    phx::MaterialAsset PanelMaterial(Side side) const;

    void UpdateGateView();
    void UpdateView(Side side, const GateData& singleGate);
    void UpdateView(const GateData& leftGate, const GateData& rightGate);
    void OnGateUsed(Side side);
    void GateChanged();
    void InitializeView();
    void Unsubscribe();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void InitializePanel(Side side, const GateData& data);
    phx::Routine Refresh();

    phx::GameObject* Plane(Side side) const;

    phx::Ref<ActionGate> gate;
};
