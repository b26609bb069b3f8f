/*
 * Stages the finale when the level is completed, or when content calls PlaySequence directly. It
 * sets the camera walker's speed first, then goes once through the registry's Blue characters,
 * switching off their fighting and retuning their navigation agents. Nothing runs per frame: the
 * agents and the walker carry the scene on from there.
 */
#include "game/flow/GameCompletedSequence.h"

#include "game/combat/Character.h"
#include "game/combat/CharacterBody.h"
#include "game/combat/CharactersContainer.h"
#include "game/combat/WarriorBehaviour.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/flow/GameAction.h"
#include "game/util/GuidewayWalker.h"
#include "platform/navigation/navigation.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(GameCompletedSequence, [](auto& t) {
    t.Field("cameraSpeed", &GameCompletedSequence::cameraSpeed);
    t.Field("cameraWalker", &GameCompletedSequence::cameraWalker);
    t.Field("charactersTargetPoint", &GameCompletedSequence::charactersTargetPoint);
    t.Operation("PlaySequence", &GameCompletedSequence::PlaySequence);
});

void GameCompletedSequence::OnEnable() {
    GameAction::OnLevelCompleted.Subscribe(this, &GameCompletedSequence::PlaySequence);
}

void GameCompletedSequence::OnDisable() {
    GameAction::OnLevelCompleted.Unsubscribe(this, &GameCompletedSequence::PlaySequence);
}

void GameCompletedSequence::PlaySequence() {
    if (GuidewayWalker* walker = cameraWalker.get()) walker->speed = cameraSpeed;
    CharactersContainer* registry = engine().FindFirst<CharactersContainer>();
    const FollowerBehaviour* crowd = engine().FindFirst<FollowerBehaviour>();
    const phx::GameObject* point = charactersTargetPoint.get();
    if (!registry) return;
    // With no crowd in the scene the base speed is 1, giving 1.2; a movementSpeed of 3 gives 3.6.
    const float speed = (crowd ? crowd->movementSpeed : 1.0f) * 1.2f;
    const phx::Vec3 destination = point ? point->position() : gameObject().position();
    for (const auto& member : registry->GetCharacters(Team::Blue)) {
        Character* c = member.get();
        if (!c) continue;
        // Done before the agent is looked at, so a soldier without a body or agent stops fighting
        // too.
        if (WarriorBehaviour* w = c->GetComponent<WarriorBehaviour>()) w->SetEnabled(false);
        CharacterBody* body = c->Body();
        phx::NavigationAgent* agent = body ? body->NavigationAgent() : nullptr;
        if (!agent) continue;
        agent->SetRadius(kFinaleAgentRadius);
        agent->SetSpeed(speed);
        // Without a target point the soldiers keep the destination they had, but still take the
        // new radius and speed.
        if (point) agent->SetDestination(destination);
    }
}
