#pragma once
// Level data reacting to a game-play event by name, and raising the start of the game.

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

class InvokeStartEvent : public phx::Component {
public:
    void Invoke();
};
