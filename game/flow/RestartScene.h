#pragma once
// A development aid: R reloads the current scene at once. Only with --dev: a reload between a win
// and its payment would lose the prize.

#include "platform/core/engine.h"

class RestartScene : public phx::Component {
public:
    static inline bool devMode = false;
    void Update() override;
};
