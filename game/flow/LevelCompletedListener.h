#pragma once
// A hook of a level's end for level designers: invokes its wired event OnLevelCompleted once per win,
// never on a loss.

#include "platform/core/engine.h"
#include "platform/content/wired.h"

class LevelCompletedListener : public phx::Component {
public:
    phx::WiredEvent<> OnLevelCompleted;

    void LevelCompleted() { OnLevelCompleted.Invoke(); }

    void OnEnable() override;
    void OnDisable() override;
};
