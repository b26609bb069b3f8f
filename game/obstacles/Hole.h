#pragma once
// A hole in the track: throws the character that enters it with the PushCharacter on the same object.

#include "platform/core/engine.h"

class Character;
class PushCharacter;

class Hole : public phx::Component {
public:
    void Kill(Character& character);
    void OnCreate() override;

private:
    phx::Ref<PushCharacter> pushCharacter;
};
