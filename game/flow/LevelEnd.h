#pragma once
// Two small hooks of a level's end for level designers. LevelCompletedListener invokes its wired
// event OnLevelCompleted once per win, never on a loss. CastleDoors tells the game that the castle
// doors are down (GameAction::OnDoorsDestroyed): the prize is paid 2 s after that, once the level is
// won; it may come before or after the win, and each call raises the event again.

#include "platform/engine.h"
#include "platform/wired.h"

class LevelCompletedListener : public phx::Component {
public:
    phx::WiredEvent<> OnLevelCompleted;

    void LevelCompleted() { OnLevelCompleted.Invoke(); }

    void OnEnable() override;
    void OnDisable() override;
};

class CastleDoors : public phx::Component {
public:
    // The doors' animation controller: "Closed" until the "Fall" trigger, then "Falling", whose clip
    // calls InvokeDoorsDestroyed at its end, then "Down".
    static constexpr const char* kAnimatorController = "Castle Doors";
    static constexpr const char* kFallTrigger = "Fall";
    static constexpr float kFallSeconds = 1.2f;

    void InvokeDoorsDestroyed();
};
