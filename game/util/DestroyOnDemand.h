#pragma once
// Removes its whole object when its operation is called (at the end of that frame).
// `OnDestrou` keeps the spelling the game has always used: wired calls name it so.

#include "platform/core/engine.h"

class DestroyOnDemand : public phx::Component {
public:
    void OnDestrou();
};
