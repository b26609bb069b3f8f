/*
 * Drives one level from the menu to its result. StartGame leads to the tutorial, TutorialCompleted
 * sets the crowd moving, and then a team's last death or an empty crowd decides the outcome. The
 * started, completed and concluded flags are only ever set here, so repeated events do nothing and
 * a level ends once, as won or lost. A win advances and saves the progress, then a routine waits
 * for the doors before it pays the prize. Both result panels lead back to LoadLevel.
 */
#include "game/flow/GameController.h"

#include "game/analytics/AnalyticsController.h"
#include "game/combat/Character.h"
#include "game/combat/CharactersContainer.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/flow/GameAction.h"
#include "game/flow/LevelsLibrary.h"
#include "game/flow/LoadingCanvasController.h"
#include "game/progress/Currency.h"
#include "game/progress/GameUpgrades.h"
#include "game/progress/UserPreferences.h"
#include "game/ui/Feedback.h"
#include "game/ui/InterfaceFactory.h"
#include "game/ui/UI_CompletedPanel.h"
#include "platform/core/log.h"
#include "platform/content/registry.h"
#include "platform/content/storage.h"

#include <algorithm>
#include <climits>

PHX_REGISTER_COMPONENT(GameController, [](auto& t) {
    t.Field("winPrize", &GameController::winPrize, {0, 1000000});
    t.Field("coinsPerSoldier", &GameController::coinsPerSoldier, {0, 10000});
    t.Field("interfaceFactory", &GameController::interfaceFactory);
    t.Field("levelsLibrary", &GameController::levelsLibrary);
    t.Field("upgrades", &GameController::upgrades);
    t.Operation("LoadLevel", &GameController::LoadLevel);
});

// Without preferences, play goes on as if index 0 were saved.
int GameController::SavedLevelIndex() {
    UserPreferences* prefs = UserPreferences::instance();
    return prefs ? prefs->playerData.levelId : 0;
}

void GameController::OnCreate() {
    charactersContainer = GetComponent<CharactersContainer>();
    follower = engine().FindFirst<FollowerBehaviour>();
}

void GameController::OnEnable() {
    GameAction::UIActions::StartGame.Subscribe(this, &GameController::OnLevelStart);
    GameAction::UIActions::TutorialCompleted.Subscribe(this, &GameController::OnTutorialCompleted);
    GameAction::OnCharacterKilled.Subscribe(this, &GameController::CharacterKilled);
    GameAction::OnDoorsDestroyed.Subscribe(this, &GameController::OnDoorsDestroyed);
}

void GameController::OnDisable() {
    GameAction::UIActions::StartGame.Unsubscribe(this, &GameController::OnLevelStart);
    GameAction::UIActions::TutorialCompleted.Unsubscribe(this, &GameController::OnTutorialCompleted);
    GameAction::OnCharacterKilled.Unsubscribe(this, &GameController::CharacterKilled);
    GameAction::OnDoorsDestroyed.Unsubscribe(this, &GameController::OnDoorsDestroyed);
}

void GameController::Start() {
    // Set once for the level: after a win the saved index has moved on, while levelId still stands
    // for the level played.
    levelId = LevelsLibrary::LevelNumber(SavedLevelIndex());
    GameAction::UIActions::OnProgressChanged.Raise(0.0f);
    // The level panel shows the number the player knows from the main menu on.
    GameAction::UIActions::SetLevel.Raise(levelId);
    // Left by a retry in the previous scene; the flag is static, so it outlives that controller.
    // It is cleared before the event so that one retry skips the menu only once.
    if (startAtOnce) {
        startAtOnce = false;
        GameAction::UIActions::StartGame.Raise();
    }
}

// Without an upgrades asset the prize is winPrize alone; a winPrize of 100 with a saved value of
// 50 gives 150.
int GameController::Prize() const { return winPrize + (upgrades ? upgrades->SavedValue(GameUpgrades::kPrize) : 0); }

void GameController::Update() {
    const FollowerBehaviour* f = follower.get();
    // A crowd that set off with nobody (a start of 0, an upgrade that takes it below 1) or lost its
    // last soldier without a death to count has lost: no kill would ever end the level.
    if (tutorialCompleted && !levelConcluded && f && f->WarriorsAmount() == 0) OnLevelLost();
    // Spares working out the track progress when nobody listens.
    if (!GameAction::UIActions::OnProgressChanged.HasSubscribers()) return;
    GameAction::UIActions::OnProgressChanged.Raise(f ? f->OnTrackProgress() : 0.0f);
}

void GameController::OnLevelStart() {
    if (levelStarted) return;
    // Set before the events go out, so a StartGame raised from one of their handlers falls
    // through.
    levelStarted = true;
    AnalyticsController::OnLevelStart(SavedLevelIndex());
    GameAction::UIActions::HideMenu.Raise();
    GameAction::UIActions::ShowTutorial.Raise();
    GameAction::UIActions::ShowGameMenu.Raise();
}

void GameController::OnTutorialCompleted() {
    if (tutorialCompleted) return;
    tutorialCompleted = true;
    GameAction::StartFollowingPath.Raise();
    GameAction::OnLevelStart.Raise();
}

// Ends the level when the victim's team has nobody left: Red gone is a win, otherwise a loss. The
// registry's count must already leave the victim out when this runs, or the last death would not
// end the level.
void GameController::CharacterKilled(Character& character) {
    const CharactersContainer* registry = charactersContainer.get();
    const Team team = character.GetTeam();
    if (registry && registry->TeamCharacterLeft(team) > 0) return;
    if (team == Team::Red)
        OnLevelWon();
    else
        OnLevelLost();
}

void GameController::OnLevelWon() {
    if (levelConcluded) return;
    // Set before any event is raised, so a death or loss that a handler causes cannot conclude the
    // level a second time.
    levelConcluded = true;
    AnalyticsController::OnLevelFinished(SavedLevelIndex());
    GameAction::OnLevelCompleted.Raise();
    AnalyticsController::OnLevelFinished(levelId);
    if (UserPreferences* prefs = UserPreferences::instance()) {
        // Advanced only after OnLevelCompleted, so handlers that read the saved index still see
        // the level just won. From here on LoadLevel goes to the next one.
        prefs->playerData.levelId = LevelsLibrary::NextIndex(prefs->playerData.levelId);
        // A player who has won a level knows how to steer: the tutorial stays away from now on.
        prefs->playerData.tutorialCompleted = true;
    }
    // Saved before the wait for the doors, so that quitting ahead of the prize costs the coins but
    // not the finished level.
    SaveProgress();
    StartRoutine(SpawnLevelCompletedPanel());
}

phx::Routine GameController::SpawnLevelCompletedPanel() {
    // Doors that fell earlier let the 2 s start now, not a frame later.
    if (!doorsDestroyed) co_await phx::WaitUntil{[this] { return doorsDestroyed; }};
    co_await phx::WaitSeconds{kPrizeDelaySeconds};
    const int prize = Prize();
    // Counted after the waits, so the bonus goes by the soldiers left at the moment of payment.
    const CharactersContainer* registry = charactersContainer.get();
    const int soldiers = registry ? registry->TeamCharacterLeft(Team::Blue) : 0;
    // A negative rate set from code counts as 0, so soldiers never reduce the prize.
    const int perSoldier = std::max(coinsPerSoldier, 0);
    // Summed in 64 bits and capped before narrowing, since the product could overflow an int. A
    // prize of 100 with 20 soldiers at 5 coins pays 200.
    const int whole = static_cast<int>(
        std::min<long long>(static_cast<long long>(prize) + static_cast<long long>(soldiers) * perSoldier, INT32_MAX));
    // Paid and saved before the panel exists, so its button cannot load another scene ahead of the
    // coins.
    Currency::Add(whole);
    SaveProgress();
    Feedback::PrizePaid.Raise(whole);
    if (interfaceFactory)
        if (UI_CompletedPanel* panel = interfaceFactory->CreateLevelCompleted(LoadLevelCallback(), whole))
            panel->ShowPrize(prize, soldiers, perSoldier);
}

void GameController::SaveProgress() {
    // A full disk must not stop the win on its way to the prize and the panel; the record stays in
    // memory and the next save (the prize's, a purchase's) writes all of it.
    UserPreferences* prefs = UserPreferences::instance();
    if (!prefs) return;
    // Only a storage error is absorbed; any other exception still reaches the caller.
    try {
        prefs->Save();
    } catch (const phx::StorageError& e) {
        phx::log::Error(std::string("The progress is not saved yet, the next save tries again: ") + e.what());
    }
}

void GameController::OnLevelLost() {
    // The latch is shared with the win, and it also stops Update, which sees an empty crowd every
    // frame, from reporting the loss again.
    if (levelConcluded) return;
    levelConcluded = true;
    AnalyticsController::OnLevelFailed(SavedLevelIndex());
    GameAction::OnLevelFailed.Raise();
    AnalyticsController::OnLevelFailed(levelId);
    if (interfaceFactory)
        if (UI_CompletedPanel* panel = interfaceFactory->CreateLevelFailed([retry = LoadLevelCallback()] {
                // Set before the load, so that the next controller's Start finds it and goes
                // straight into play.
                startAtOnce = true;
                retry();
            }))
            if (const FollowerBehaviour* crowd = follower.get()) panel->ShowProgress(crowd->OnTrackProgress());
}

// Serves both panels: the saved index is read when the button is pressed, so a win loads the next
// level and a loss the same one again.
std::function<void()> GameController::LoadLevelCallback() {
    // The panel may outlive this controller (a scene load under way); a handle notices.
    return [self = phx::Ref<GameController>(this)] {
        if (GameController* c = self.get()) c->LoadLevel();
    };
}

void GameController::LoadLevel() {
    // A missing library and an index without a level end the same way: an error is logged and the
    // current scene stays.
    const LevelData* level = levelsLibrary ? levelsLibrary->GetLevel(SavedLevelIndex()) : nullptr;
    if (!level) {
        phx::log::Error("The level catalogue has no level for index " + std::to_string(SavedLevelIndex()));
        return;
    }
    LoadingCanvasController::LoadSceneAsync(level->scene, phx::LoadSceneMode::Single);
}
