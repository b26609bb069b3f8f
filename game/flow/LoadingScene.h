#pragma once
// The start-up scene's component: frame settings, the publisher's kit, then the saved level.

#include "platform/core/engine.h"

class LevelsLibrary;

class LoadingScene : public phx::Component {
public:
    LevelsLibrary* levels = nullptr;  // a data asset: shared, read-only, outlives every scene

    void Start() override;

private:
    phx::Routine DelayedLevelStart();
};
