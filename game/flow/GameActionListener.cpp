/*
 * Bridges one named event to whatever content wires to OnAction, for as long as the component is
 * enabled. A name that FindEvent does not know leaves it idle, without an error.
 */
#include "game/flow/GameActionListener.h"

#include "game/flow/GameAction.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(GameActionListener, [](auto& t) {
    t.Field("actionName", &GameActionListener::actionName);
    t.Field("OnAction", &GameActionListener::OnAction);
    t.Operation("OnEventRise", &GameActionListener::OnEventRise);
});

void GameActionListener::OnEnable() {
    if (phx::Event<>* e = GameAction::FindEvent(actionName)) e->Subscribe(this, &GameActionListener::OnEventRise);
}

// The name is looked up afresh here, so actionName must stay the same while enabled, or the first
// subscription is left behind.
void GameActionListener::OnDisable() {
    if (phx::Event<>* e = GameAction::FindEvent(actionName)) e->Unsubscribe(this, &GameActionListener::OnEventRise);
}
