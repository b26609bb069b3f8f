#pragma once
// One level's lifecycle: waits for the start, hands over from the menu to the game, starts the crowd
// after the tutorial, publishes the crowd's progress every frame, decides win and loss from deaths,
// saves the result, pays the prize once the doors are down, and offers the next (or same) level.
// A save that fails at the win or the prize is logged with the file's name and does not stop either:
// the record in memory is written by the next save.

#include "platform/core/engine.h"

#include <functional>

class CharactersContainer;
class FollowerBehaviour;
class InterfaceFactory;
struct GameUpgrades;
class LevelsLibrary;
class Character;

class GameController : public phx::Component {
public:
    // Data assets: shared, read-only, outliving the scene.
    const InterfaceFactory* interfaceFactory = nullptr;
    LevelsLibrary* levelsLibrary = nullptr;
    const GameUpgrades* upgrades = nullptr;  // none: a won level pays winPrize alone
    int winPrize = 200;
    int coinsPerSoldier = 0;  // paid besides the prize for each soldier that reaches the castle

    bool doorsDestroyed = false;
    int levelId = -1;
    bool levelConcluded = false;
    bool tutorialCompleted = false;
    bool levelStarted = false;

    static constexpr float kPrizeDelaySeconds = 2.0f;

    // Set by the failed panel's button: the reloaded level starts at once, past its main menu. The
    // next level's start reads and clears it.
    static inline bool startAtOnce = false;

    // winPrize plus what the bought "prize" upgrade adds.
    int Prize() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    void LoadLevel();

private:
    void OnLevelStart();
    void OnTutorialCompleted();
    void CharacterKilled(Character& character);
    void OnDoorsDestroyed() { doorsDestroyed = true; }
    void OnLevelWon();
    void OnLevelLost();
    phx::Routine SpawnLevelCompletedPanel();
    void SaveProgress();
    std::function<void()> LoadLevelCallback();
    static int SavedLevelIndex();

    phx::Ref<CharactersContainer> charactersContainer;
    phx::Ref<FollowerBehaviour> follower;
};
