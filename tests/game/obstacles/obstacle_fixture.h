#pragma once
// The level fixture with what obstacles need: the crowd's anchor as a kinematic body with a small
// trigger on its own layer, and builders for gates placed across the track.

#include "game/combat/Character.h"
#include "game/flow/GameAction.h"
#include "game/obstacles/ActionGate.h"
#include "game/obstacles/ActionGateView.h"
#include "support/level_fixture.h"

#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace phx::test {

class ObstacleFixture : public LevelFixture {
protected:
    // The level, with the anchor made a kinematic trigger body of radius `anchorRadius`.
    void BuildCrowdLevel(const LevelOptions& o = {}, float anchorRadius = 0.3f) {
        BuildLevel(o);
        engine.Build([&] {
            GameObject& a = crowd->gameObject();
            auto& body = a.AddComponent<RigidBody>();
            body.isKinematic = true;
            body.useGravity = false;
            auto& sphere = a.AddComponent<SphereCollider>();
            sphere.isTrigger = true;
            sphere.radius = anchorRadius;
        });
    }

    // A gate across the track at distance z, facing along +z (its right axis is +x). Its trigger
    // is a thin box as wide as the track.
    ActionGate& Gate(float z, std::function<void(ActionGate&)> setup, bool withView = false) {
        ActionGate* gate = nullptr;
        engine.Build([&] {
            GameObject& o = engine.CreateObject("Gate");
            o.SetLayer(GameLayers::Obstacle);
            o.SetPose(Vec3(0, 1, z), LookRotation(Vec3(0, 0, 1)));
            auto& box = o.AddComponent<BoxCollider>();
            box.isTrigger = true;
            box.size = Vec3(12, 2, 0.2f);
            gate = &o.AddComponent<ActionGate>();
            setup(*gate);
            if (withView) AddView(o);
        });
        return *gate;
    }

    static ActionGateView& AddView(GameObject& gateObject) {
        Engine& e = gateObject.engine();
        auto& view = gateObject.AddComponent<ActionGateView>();
        auto make = [&](const char* name) -> GameObject& { return e.CreateObject(name, &gateObject); };
        view.leftPole = make("Left Pole");
        view.middlePole = make("Middle Pole");
        view.rightPole = make("Right Pole");
        for (ObjectRef* plane : {&view.leftPlane, &view.rightPlane}) {
            GameObject& p = make(plane == &view.leftPlane ? "Left Plane" : "Right Plane");
            p.AddComponent<MeshRenderer>().mesh = PrimitiveMesh::Box;
            e.CreateObject("Label", &p).AddComponent<TextLabel3D>();
            *plane = p;
        }
        view.increaseActionMaterial = std::make_shared<Material>(Material{"increase", Color{0, 1, 0, 0.5f}, true});
        view.decreaseActionMaterial = std::make_shared<Material>(Material{"decrease", Color{1, 0, 0, 0.5f}, true});
        return view;
    }

    void Run() {
        engine.SetHeadlessFrameTime(0.02f);
        engine.StepFrames(1);  // starts: the crowd spawns
        GameAction::StartFollowingPath.Raise();
    }
    void Steps(int n) { engine.StepFrames(n); }
    void SetStick(float x) { crowd->SetInput(Vec2(x, 0)); }
};

}  // namespace phx::test
