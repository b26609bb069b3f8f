/*
 * Gives content an operation to wire that forwards to the process-wide event, holding no state of
 * its own.
 */
#include "game/flow/CastleDoors.h"

#include "game/flow/GameAction.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(CastleDoors,
                       [](auto& t) { t.Operation("InvokeDoorsDestroyed", &CastleDoors::InvokeDoorsDestroyed); });

void CastleDoors::InvokeDoorsDestroyed() { GameAction::OnDoorsDestroyed.Raise(); }
