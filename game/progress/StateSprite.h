#pragma once
// A pair of pictures: one for the active state, one for the inactive.

#include "platform/ui/ui.h"

struct StateSprite {
    phx::Sprite active;
    phx::Sprite inactive;

    const phx::Sprite& GetState(bool isActive) const { return isActive ? active : inactive; }
};
