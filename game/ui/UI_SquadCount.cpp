/*
 * Keeps a 3D label in step with a squad's size and position. OnCreate looks up the label and the
 * spawner once, and LateUpdate then polls the spawner's group.
 */
#include "game/ui/UI_SquadCount.h"

#include "game/combat/CharactersGroup.h"
#include "game/crowd/CharactersSpawner.h"
#include "platform/content/registry.h"

#include <string>

PHX_REGISTER_COMPONENT(UI_SquadCount, [](auto& t) {
    t.Field("label", &UI_SquadCount::label);
    t.Field("height", &UI_SquadCount::height);
});

void UI_SquadCount::OnCreate() {
    if (!label) label = GetComponent<phx::TextLabel3D>();
    spawner_ = GetComponentInParent<CharactersSpawner>();
}

void UI_SquadCount::LateUpdate() {
    phx::TextLabel3D* text = label.get();
    const CharactersSpawner* spawner = spawner_.get();
    // Asked for anew on each pass, so the label starts working as soon as the spawner has a group.
    const CharactersGroup* group = spawner ? spawner->group() : nullptr;
    if (!text || !group) return;
    const int n = group->CharactersCount();
    // shown_ starts at -1, so the first pass writes the text even for a count of 0; later the
    // string is rebuilt only when the count changes.
    if (n != shown_) {
        shown_ = n;
        text->SetText(n > 0 ? std::to_string(n) : std::string());
    }
    if (n > 0)
        if (const phx::GameObject* centre = group->AveragedPos.get())
            text->gameObject().SetPosition(centre->position() + phx::Vec3(0.0f, height, 0.0f));
}
