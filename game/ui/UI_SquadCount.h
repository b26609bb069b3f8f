#pragma once
// The number floating over an enemy squad: its living members, falling as they die, carried over the
// squad's centre; it goes blank once the squad is beaten. It reads the group of the CharactersSpawner
// on its object or the nearest ancestor that has one.

#include "platform/core/engine.h"
#include "platform/render/render.h"

class CharactersSpawner;

class UI_SquadCount : public phx::Component {
public:
    phx::Ref<phx::TextLabel3D> label;  // none: the label on the same object
    float height = 2.6f;  // above the squad's centre

    void OnCreate() override;
    void LateUpdate() override;

private:
    phx::Ref<CharactersSpawner> spawner_;
    int shown_ = -1;
};
