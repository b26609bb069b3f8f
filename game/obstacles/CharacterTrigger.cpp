/*
 * Finds the character behind a collider that enters the trigger and passes it to the wired event
 * if its layer is accepted.
 */
#include "game/obstacles/CharacterTrigger.h"

#include "game/combat/Character.h"
#include "game/util/Extensions.h"
#include "platform/physics/physics.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(CharacterTrigger, [](auto& t) {
    t.LayerMaskField("characterLayer", &CharacterTrigger::characterLayer);
    t.Field("OnCharacterEnter", &CharacterTrigger::OnCharacterEnter);
});

void CharacterTrigger::OnTriggerEnter(phx::Collider& other) {
    Character* character = other.gameObject().GetComponentInParent<Character>();
    if (!character) return;
    // The layer tested is that of the character's object, not of the collider that touched the
    // trigger.
    if (characterLayer != 0 && !EngineExtensions::Contains(characterLayer, character->gameObject().layer())) return;
    OnCharacterEnter.Invoke(*character);
}
