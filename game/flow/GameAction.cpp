/*
 * Maps event names found in level data to the event objects. The table stores pointers to the
 * shared static events, so a subscription made through the result is one on GameAction's own
 * event.
 */
#include "game/flow/GameAction.h"

#include <array>
#include <utility>

phx::Event<>* GameAction::FindEvent(std::string_view name) {
    // A new argument-free event can be found by name only after it gets a row here, and the array
    // size must grow with it.
    static const std::array<std::pair<std::string_view, phx::Event<>*>, 6> kByName{{
        {"OnLevelStart", &OnLevelStart},
        {"StartFollowingPath", &StartFollowingPath},
        {"StartFighting", &StartFighting},
        {"OnLevelCompleted", &OnLevelCompleted},
        {"OnLevelFailed", &OnLevelFailed},
        {"OnDoorsDestroyed", &OnDoorsDestroyed},
    }};
    for (const auto& [n, event] : kByName)
        if (n == name) return event;
    return nullptr;
}
