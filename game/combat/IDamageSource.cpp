/*
 * Stores the target for the weapons derived from it; null clears it.
 */
#include "game/combat/IDamageSource.h"

#include "game/combat/Health.h"

void IDamageSource::SetTarget(Health* newTarget) { target = newTarget; }

Health* IDamageSource::Target() const { return target.get(); }
