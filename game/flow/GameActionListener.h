#pragma once
// Level data reacting to a game-play event by name.

#include "platform/content/wired.h"

#include <string>

class GameActionListener : public phx::Component {
public:
    phx::WiredEvent<> OnAction;
    std::string actionName;

    void OnEnable() override;
    void OnDisable() override;
    void OnEventRise() { OnAction.Invoke(); }
};
