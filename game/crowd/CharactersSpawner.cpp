/*
 * Keeps the list of a group's characters in step with the objects in the scene. Spawn appends to
 * it, Kill takes from its back, and a death announced by event erases its entry. The index in the
 * list is also the formation slot, so an erase moves the later characters up by one. Spawn and
 * Kill both end by refreshing the group.
 */
#include "game/crowd/CharactersSpawner.h"

#include "game/combat/Character.h"
#include "game/combat/CharactersGroup.h"
#include "game/crowd/FollowingCharacter.h"
#include "game/crowd/SpotFinder.h"
#include "game/flow/GameAction.h"
#include "platform/content/registry.h"
#include "platform/animation/tween.h"

#include <algorithm>

PHX_REGISTER_COMPONENT(CharactersSpawner, [](auto& t) {
    t.Field("characterTemplate", &CharactersSpawner::characterTemplate);
    t.Operation("Kill", &CharactersSpawner::Kill);
});

CharactersGroup* CharactersSpawner::group() const { return group_.get(); }

void CharactersSpawner::OnCreate() {
    spotFinder = GetComponent<SpotFinder>();
    // At the scene's root: the handler stays where the spawner was and does not follow it.
    phx::GameObject& handler = engine().CreateObject("Characters Handler");
    handler.SetPosition(gameObject().position());
    objectsHandler_ = handler;
    group_ = handler.AddComponent<CharactersGroup>();
}

void CharactersSpawner::OnEnable() {
    GameAction::OnCharacterKilled.Subscribe(this, &CharactersSpawner::OnCharacterKilled);
}

void CharactersSpawner::OnDisable() {
    GameAction::OnCharacterKilled.Unsubscribe(this, &CharactersSpawner::OnCharacterKilled);
}

void CharactersSpawner::OnCharacterKilled(Character& character) {
    // A character of another group, or one that Kill has already taken off the list, is not found
    // and changes nothing.
    auto it = std::find(characters.begin(), characters.end(), phx::Ref<Character>(character));
    if (it != characters.end()) characters.erase(it);
}

void CharactersSpawner::Spawn(int amount, float speed) {
    phx::GameObject* handler = objectsHandler_.get();
    CharactersGroup* g = group_.get();
    if (handler && g && characterTemplate) {
        const phx::Rotation rotation = phx::LookRotation(gameObject().forward());
        for (int i = 0; i < amount; ++i) {
            phx::Vec3 position = gameObject().position();
            // The first copy of a call appears at the spawner itself, the later ones at the
            // group's marker when there is one.
            if (i > 0)
                if (phx::GameObject* marker = g->AveragedPos.get()) position = marker->position();
            phx::GameObject& copy = engine().Instantiate(characterTemplate, position, rotation, handler);
            Character* c = copy.GetComponent<Character>();
            // A copy without a Character cannot be tracked, so it is destroyed. It still uses up
            // its turn, and the call then adds fewer than `amount`.
            if (!c) {
                engine().Destroy(copy);
                continue;
            }
            characters.emplace_back(c);
            c->assignedGroup = g;
            copy.SetLocalScale(phx::Vec3(0.0f));
            phx::Tweens::Scale(copy, 1.0f, kGrowSeconds);
            FollowingCharacter* follower = c->Follower();
            // The new character is already counted, so Spawned() - 1 is its own index: the first
            // one gets slot 0.
            if (follower)
                if (const SpotFinder* f = spotFinder.get()) follower->MoveToward(f->GetSpot(Spawned() - 1));
            // Zero or a negative speed leaves the template's speeds as they are; EnemiesSpawner
            // passes -1 for that.
            if (speed > 0.0f && follower) follower->SetSpeed(speed);
        }
    }
    if (g) g->RefreshCharacters();
}

void CharactersSpawner::Kill(int amount) {
    // One character is held back: with 5 in the list and an amount of 10, `left` starts at 4 and
    // one remains. An empty list gives -1, so back() is not reached.
    int left = Spawned() - 1;
    while (left > 0 && amount > 0) {
        phx::Ref<Character> last = characters.back();
        // Taken off the list before OnCharacterDead, so a death event raised from there finds no
        // entry to erase a second time.
        characters.pop_back();
        if (Character* c = last.get()) {
            phx::Tweens::Scale(c->gameObject(), 0.0f, kShrinkSeconds);
            c->OnCharacterDead();
        }
        --amount;
        --left;
    }
    if (CharactersGroup* g = group_.get()) g->RefreshCharacters();
}
