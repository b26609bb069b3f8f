#pragma once
// Turns trigger entries into a wired event that carries the character that entered.
// Every accepted entry raises OnCharacterEnter again: the trigger keeps no memory, the zones and traps
// wired to it decide what a second entry means. A collider counts when it lies on a character's object
// or below it; an empty characterLayer accepts every character, otherwise only characters whose object
// lies on a layer of the mask.

#include "game/combat/CharacterEvents.h"
#include "platform/core/engine.h"
#include "platform/core/types.h"

class CharacterTrigger : public phx::Component {
public:
    phx::LayerMask characterLayer = 0;
    CharacterEvent OnCharacterEnter;

    void OnTriggerEnter(phx::Collider& other) override;
};
