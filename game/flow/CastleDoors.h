#pragma once
// Tells the game that the castle doors are down (GameAction::OnDoorsDestroyed): the prize is paid 2 s
// after that, once the level is won; it may come before or after the win, and each call raises the
// event again.

#include "platform/core/engine.h"

class CastleDoors : public phx::Component {
public:
    void InvokeDoorsDestroyed();
};
