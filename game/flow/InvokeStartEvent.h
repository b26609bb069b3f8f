#pragma once
// Level data raising the start of the game (GameAction::UIActions::StartGame).

#include "platform/core/engine.h"

class InvokeStartEvent : public phx::Component {
public:
    void Invoke();
};
