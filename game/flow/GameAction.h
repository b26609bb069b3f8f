#pragma once
// The game event hub: process-wide multicast events through which components meet without holding
// references to each other. `GameAction` carries the game-play events, `GameAction::UIActions` the
// user-interface events. The lists live as long as the process; scene loads do not clear them, so
// every subscriber unsubscribes when it is deactivated.

#include "platform/event.h"

#include <string>
#include <string_view>

class Character;

class GameAction {
public:
    GameAction() = delete;

    static inline phx::Event<Character&> OnCharacterSpawned;
    static inline phx::Event<Character&> OnCharacterKilled;
    static inline phx::Event<> OnLevelStart;
    static inline phx::Event<std::string> OnUpgradeLeveledUp;  // the upgrade's id
    static inline phx::Event<> StartFollowingPath;
    static inline phx::Event<> StartFighting;
    static inline phx::Event<> OnLevelCompleted;
    static inline phx::Event<> OnLevelFailed;
    static inline phx::Event<> OnDoorsDestroyed;

    class UIActions {
    public:
        UIActions() = delete;

        static inline phx::Event<> ShowTutorial;
        static inline phx::Event<> TutorialCompleted;
        static inline phx::Event<int> SetLevel;  // a level number
        static inline phx::Event<float> OnProgressChanged;  // 0..1
        static inline phx::Event<> StartGame;
        static inline phx::Event<> HideMenu;
        static inline phx::Event<> ShowGameMenu;
    };

    // The argument-free event of GameAction itself with exactly this name (case-sensitive), or null.
    // Events with arguments and the events of UIActions are not found.
    static phx::Event<>* FindEvent(std::string_view name);
};
