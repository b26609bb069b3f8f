/*
 * Registers Invoke as an operation that content can call; each call raises StartGame again.
 */
#include "game/flow/InvokeStartEvent.h"

#include "game/flow/GameAction.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(InvokeStartEvent, [](auto& t) { t.Operation("Invoke", &InvokeStartEvent::Invoke); });

void InvokeStartEvent::Invoke() { GameAction::UIActions::StartGame.Raise(); }
