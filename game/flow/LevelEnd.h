#pragma once
// Two small hooks of a level's end for level designers. LevelCompletedListener invokes its wired
// event OnLevelCompleted once per win, never on a loss. CastleDoors tells the game that the castle
// doors are down (GameAction::OnDoorsDestroyed): the prize is paid 2 s after that, once the level is
// won; it may come before or after the win, and each call raises the event again.

#include "platform/core/engine.h"
#include "platform/content/wired.h"

class LevelCompletedListener : public phx::Component {
public:
    phx::WiredEvent<> OnLevelCompleted;

    void LevelCompleted() { OnLevelCompleted.Invoke(); }

    void OnEnable() override;
    void OnDisable() override;
};

class CastleDoors : public phx::Component {
public:
    void InvokeDoorsDestroyed();
};

// Topples its object outward about its base over kFallSeconds once Fall is called (a level wires a
// win to it), then tells the CastleDoors on the same object that the doors are down. A second Fall
// while they fall or lie changes nothing.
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
