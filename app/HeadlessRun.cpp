// The run: the start-up scene fades into the saved (or chosen) level; once its controller is there
// the level is started as a player's taps would, then stepped frame by frame. A reload is noticed as
// a new controller. After a win the run goes on until the prize routine has paid (the balance moves)
// or the completed panel shows, so the reported coins include the prize.

#include "app/HeadlessRun.h"

#include "game/combat/CharactersContainer.h"
#include "game/content/BuiltinContent.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/flow/GameAction.h"
#include "game/flow/GameController.h"
#include "game/flow/LevelsLibrary.h"
#include "game/progress/Currency.h"
#include "game/progress/UserPreferences.h"
#include "game/ui/BackManager.h"
#include "game/ui/UI_CompletedPanel.h"
#include "game/ui/UI_Tutorial.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/storage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

struct Outcome {
    bool won = false;
    bool lost = false;
    bool paid = false;  // the balance moved after the win: the prize is in
    void Won() { won = true; }
    void Lost() { lost = true; }
    void MoneyChanged(std::int32_t) {
        if (won) paid = true;
    }
    bool Concluded() const { return won || lost; }
};

// The run's data folder for its lifetime: the given one, or a fresh temporary one removed at the end.
class RunDataDir {
public:
    explicit RunDataDir(const std::string& given) : previous_(phx::Storage::ConfiguredDataDir()) {
        if (given.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "phalanx-run-XXXXXX").string();
            if (!mkdtemp(pattern.data()))
                throw phx::StorageError(pattern + ": cannot make the run's temporary data folder");
            temporary_ = pattern;
        }
        phx::Storage::SetDataDir(given.empty() ? temporary_ : given);
    }
    ~RunDataDir() {
        phx::Storage::SetDataDir(previous_);
        if (temporary_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(temporary_, ec);
    }
    RunDataDir(const RunDataDir&) = delete;
    RunDataDir& operator=(const RunDataDir&) = delete;

private:
    std::string previous_;
    std::string temporary_;
};

// The taps that start a level and dismiss its tutorial, a frame apart, as a player's would be.
void StartLevel(phx::Engine& engine) {
    engine.StepFrames(1);  // the level's first frame: characters register
    GameAction::UIActions::StartGame.Raise();
    engine.StepFrames(1);
    // Through the overlay when it is up, so it fades away as after a real tap.
    if (UI_Tutorial* tutorial = engine.FindFirst<UI_Tutorial>(); tutorial && tutorial->isActive)
        tutorial->Dismiss();
    else
        GameAction::UIActions::TutorialCompleted.Raise();
}

}  // namespace

std::string HeadlessRunResult::ToJson() const {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "{\"level\": %d, \"outcome\": \"%s\", \"soldiers\": %d, \"enemiesLeft\": %d, \"seconds\": %.2f, "
                  "\"progress\": %.3f, \"coins\": %d}",
                  level, outcome.c_str(), soldiers, enemiesLeft, seconds, static_cast<double>(progress), coins);
    return buf;
}

std::string HeadlessRunResult::ToSentence() const {
    char buf[256];
    const char* what = outcome == "won" ? "won" : outcome == "lost" ? "lost" : "ran out of time on";
    std::snprintf(buf, sizeof buf,
                  "The crowd %s level %d after %.2f s of game time, %.0f%% along the track, with %d soldier%s left; "
                  "%d enem%s left; %d coins.",
                  what, level, seconds, static_cast<double>(progress) * 100.0, soldiers, soldiers == 1 ? "" : "s",
                  enemiesLeft, enemiesLeft == 1 ? "y" : "ies", coins);
    return buf;
}

HeadlessRunResult PlayLoadedLevel(phx::Engine& engine, const HeadlessRunOptions& options) {
    HeadlessRunResult result;
    UserPreferences* prefs = UserPreferences::instance();
    result.level = LevelsLibrary::LevelNumber(prefs ? prefs->playerData.levelId : 0);

    Outcome outcome;
    GameAction::OnLevelCompleted.Subscribe(&outcome, &Outcome::Won);
    GameAction::OnLevelFailed.Subscribe(&outcome, &Outcome::Lost);
    Currency::OnMoneyChanged.Subscribe(&outcome, &Outcome::MoneyChanged);
    struct Unsubscribe {
        Outcome& o;
        ~Unsubscribe() {
            GameAction::OnLevelCompleted.Unsubscribe(&o, &Outcome::Won);
            GameAction::OnLevelFailed.Unsubscribe(&o, &Outcome::Lost);
            Currency::OnMoneyChanged.Unsubscribe(&o, &Outcome::MoneyChanged);
        }
    } unsubscribe{outcome};

    phx::Ref<GameController> controller(engine.FindFirst<GameController>());
    if (options.autoStart) StartLevel(engine);
    const double runStart = engine.clock().time;
    double levelStart = runStart;
    double concludedAt = -1.0;
    std::vector<phx::InputSystem::ScriptLine> script = options.input;
    for (auto& line : script) line.time += runStart;
    phx::InputSystem* in = phx::Input::system();
    if (in) in->SetScript(std::move(script));

    auto finished = [&] {
        const bool over = outcome.lost || (outcome.won && (outcome.paid || engine.FindFirst<UI_CompletedPanel>()));
        // A player's own run may go on from the result panel into the next level.
        return over && (options.autoStart || !in || in->scriptFinished());
    };
    bool stop = false;
    while (!stop && (options.onFrame || !finished()) && engine.clock().time - runStart < options.maxSeconds) {
        engine.StepFrames(1);
        if (options.onFrame) stop = options.onFrame(engine, engine.clock().time - levelStart);
        if (outcome.Concluded() && concludedAt < 0.0) concludedAt = engine.clock().time;
        if (controller.get()) continue;
        if (options.autoStart && outcome.Concluded()) continue;
        GameController* now = engine.FindFirst<GameController>();
        if (!now) continue;
        controller = phx::Ref<GameController>(now);
        if (outcome.Concluded()) {
            // The result panel's button loaded the next level (or the same one again).
            outcome = Outcome{};
            concludedAt = -1.0;
            ++result.levelsPlayed;
            const UserPreferences* saved = UserPreferences::instance();
            result.level = LevelsLibrary::LevelNumber(saved ? saved->playerData.levelId : 0);
        } else if (options.autoStart) {
            // The level was reloaded: start the new one once it is there.
            StartLevel(engine);
        }
        levelStart = engine.clock().time;
    }

    result.outcome = outcome.won ? "won" : outcome.lost ? "lost" : "timeout";
    result.seconds = (concludedAt >= 0.0 ? concludedAt : engine.clock().time) - levelStart;
    if (const FollowerBehaviour* crowd = engine.FindFirst<FollowerBehaviour>()) {
        result.soldiers = crowd->WarriorsAmount();
        result.progress = crowd->OnTrackProgress();
    }
    if (const CharactersContainer* registry = engine.FindFirst<CharactersContainer>())
        result.enemiesLeft = registry->TeamCharacterLeft(Team::Red);
    result.coins = Currency::Money();
    return result;
}

HeadlessRunResult RunLevelHeadless(const HeadlessRunOptions& options) {
    const RunDataDir dataDir(options.dataDir);
    BuiltinContent::Register();
    phx::Random::Seed(options.seed);
    phx::EngineConfig config;
    config.headless = true;
    config.headlessFrameTime = options.frameTime;
    HeadlessRunResult result;
    {
        phx::Engine engine(config);
        UserPreferences::ResetForNextEngine();
        BackManager::ResetForNextEngine();
        UserPreferences* prefs = UserPreferences::instance();
        if (options.level && prefs) prefs->playerData.levelId = std::max(*options.level, 1) - 1;
        result.level = LevelsLibrary::LevelNumber(prefs ? prefs->playerData.levelId : 0);

        engine.LoadSceneNow(BuiltinContent::kStartupScene);
        // The start-up scene fades into the level; wait for its controller.
        GameController* controller = nullptr;
        for (int i = 0; i < 600 && !controller; ++i) {
            engine.StepFrames(1);
            controller = engine.FindFirst<GameController>();
        }
        if (!controller) {
            phx::log::Error("The level did not load");
            result.outcome = "timeout";
        } else {
            result = PlayLoadedLevel(engine, options);
        }
    }
    UserPreferences::ResetForNextEngine();
    BackManager::ResetForNextEngine();
    return result;
}
