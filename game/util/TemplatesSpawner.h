#pragma once
// Copies a template into the scene, at the top of the hierarchy: at the `position` object's place and
// rotation when one is set (and still exists), otherwise at the spawner's own place, unrotated.

#include "platform/core/engine.h"

class TemplatesSpawner : public phx::Component {
public:
    phx::Template templateToSpawn;  // `template` in level data
    phx::ObjectRef position;

    void Spawn();
    // The copy, or none for an empty template.
    phx::GameObject* Spawn(const phx::Template& t);
};
