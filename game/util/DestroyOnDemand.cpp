/*
 * Offers the removal of its object as an operation content can call by name.
 */
#include "game/util/DestroyOnDemand.h"

#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(DestroyOnDemand, [](auto& t) { t.Operation("OnDestrou", &DestroyOnDemand::OnDestrou); });

void DestroyOnDemand::OnDestrou() { engine().Destroy(gameObject()); }
