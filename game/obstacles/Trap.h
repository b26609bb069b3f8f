#pragma once
// Kills a character through its health. A character that is dead, dying (already thrown or shrinking)
// or has no health is left alone, so every killing obstacle kills a character once.

#include "platform/core/engine.h"

class Character;

class Trap : public phx::Component {
public:
    void Kill(Character& character);
};
