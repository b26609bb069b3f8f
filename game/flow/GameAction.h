#pragma once
// The game event hub: process-wide multicast events through which components meet without holding
// references to each other. `GameAction` carries the game-play events, `GameAction::UIActions` the
// user-interface events. The lists live as long as the process; scene loads do not clear them, so
// every subscriber unsubscribes when it is deactivated.

#include "platform/core/event.h"

#include <string>
#include <string_view>

class Character;

class GameAction {
public:
    GameAction() = delete;

    static inline phx::Event<Character&> OnCharacterSpawned{"GameAction::OnCharacterSpawned"};
    static inline phx::Event<Character&> OnCharacterKilled{"GameAction::OnCharacterKilled"};
    static inline phx::Event<> OnLevelStart{"GameAction::OnLevelStart"};
    static inline phx::Event<std::string> OnUpgradeLeveledUp{"GameAction::OnUpgradeLeveledUp"};  // the upgrade's id
    static inline phx::Event<> StartFollowingPath{"GameAction::StartFollowingPath"};
    static inline phx::Event<> StartFighting{"GameAction::StartFighting"};
    static inline phx::Event<> OnLevelCompleted{"GameAction::OnLevelCompleted"};
    static inline phx::Event<> OnLevelFailed{"GameAction::OnLevelFailed"};
    static inline phx::Event<> OnDoorsDestroyed{"GameAction::OnDoorsDestroyed"};

    class UIActions {
    public:
        UIActions() = delete;

        static inline phx::Event<> ShowTutorial{"GameAction::UIActions::ShowTutorial"};
        static inline phx::Event<> TutorialCompleted{"GameAction::UIActions::TutorialCompleted"};
        static inline phx::Event<int> SetLevel{"GameAction::UIActions::SetLevel"};  // a level number
        static inline phx::Event<float> OnProgressChanged{"GameAction::UIActions::OnProgressChanged"};  // 0..1
        static inline phx::Event<> StartGame{"GameAction::UIActions::StartGame"};
        static inline phx::Event<> HideMenu{"GameAction::UIActions::HideMenu"};
        static inline phx::Event<> ShowGameMenu{"GameAction::UIActions::ShowGameMenu"};
    };

    // The argument-free event of GameAction itself with exactly this name (case-sensitive), or null.
    // Events with arguments and the events of UIActions are not found.
    static phx::Event<>* FindEvent(std::string_view name);
};
