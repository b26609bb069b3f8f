/*
 * Spawning has one path: the argument-free Spawn, offered as an operation, passes the authored
 * template to the overload that instantiates it.
 */
#include "game/util/TemplatesSpawner.h"

#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(TemplatesSpawner, [](auto& t) {
    t.Field("template", &TemplatesSpawner::templateToSpawn);
    t.Field("position", &TemplatesSpawner::position);
    // The cast picks the argument-free overload; the bare name would be ambiguous.
    t.Operation("Spawn", static_cast<void (TemplatesSpawner::*)()>(&TemplatesSpawner::Spawn));
});

void TemplatesSpawner::Spawn() { Spawn(templateToSpawn); }

phx::GameObject* TemplatesSpawner::Spawn(const phx::Template& t) {
    if (!t) return nullptr;
    if (const phx::GameObject* at = position.get()) return &engine().Instantiate(t, at->position(), at->rotation());
    return &engine().Instantiate(t, gameObject().position(), phx::IdentityRotation());
}
