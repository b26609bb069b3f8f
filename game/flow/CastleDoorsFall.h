#pragma once
// Topples its object outward about its base over kFallSeconds once Fall is called (a level wires a
// win to it), then tells the CastleDoors on the same object that the doors are down. A second Fall
// while they fall or lie changes nothing.

#include "platform/core/engine.h"

class CastleDoorsFall : public phx::Component {
public:
    static constexpr float kFallSeconds = 1.2f;

    void Fall();
    bool Fallen() const { return fallen; }

    void Update() override;

private:
    bool falling = false;
    bool fallen = false;
    float elapsed = 0.0f;
    phx::Rotation standing{1.0f, 0.0f, 0.0f, 0.0f};
};
