#include "app/HeadlessRun.h"

#include "game/combat/CharactersContainer.h"
#include "game/content/BuiltinContent.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/flow/GameAction.h"
#include "game/flow/GameController.h"
#include "game/progress/Currency.h"
#include "game/progress/UserPreferences.h"
#include "platform/log.h"
#include "platform/random.h"

#include <cstdio>

namespace {

struct Outcome {
    bool won = false;
    bool lost = false;
    void Won() { won = true; }
    void Lost() { lost = true; }
};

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

HeadlessRunResult RunLevelHeadless(const HeadlessRunOptions& options) {
    BuiltinContent::Register();
    phx::Random::Seed(options.seed);
    phx::EngineConfig config;
    config.headless = true;
    config.headlessFrameTime = options.frameTime;
    HeadlessRunResult result;
    {
        phx::Engine engine(config);
        UserPreferences::ResetForNextEngine();
        UserPreferences* prefs = UserPreferences::instance();
        if (options.level && prefs) prefs->playerData.levelId = *options.level - 1;
        const int index = prefs ? prefs->playerData.levelId : 0;
        result.level = index + 1;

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
            return result;
        }
        Outcome outcome;
        GameAction::OnLevelCompleted.Subscribe(&outcome, &Outcome::Won);
        GameAction::OnLevelFailed.Subscribe(&outcome, &Outcome::Lost);

        engine.StepFrames(1);  // the level's first frame: characters register
        GameAction::UIActions::StartGame.Raise();
        engine.StepFrames(1);
        // The tap that dismisses the tutorial overlay.
        GameAction::UIActions::TutorialCompleted.Raise();
        const double start = engine.clock().time;
        std::vector<phx::InputSystem::ScriptLine> script = options.input;
        for (auto& line : script) line.time += start;
        if (phx::InputSystem* in = phx::Input::system()) in->SetScript(std::move(script));

        while (!outcome.won && !outcome.lost && engine.clock().time - start < options.maxSeconds) engine.StepFrames(1);

        GameAction::OnLevelCompleted.Unsubscribe(&outcome, &Outcome::Won);
        GameAction::OnLevelFailed.Unsubscribe(&outcome, &Outcome::Lost);
        result.outcome = outcome.won ? "won" : outcome.lost ? "lost" : "timeout";
        result.seconds = engine.clock().time - start;
        if (const FollowerBehaviour* crowd = engine.FindFirst<FollowerBehaviour>()) {
            result.soldiers = crowd->WarriorsAmount();
            result.progress = crowd->OnTrackProgress();
        }
        if (const CharactersContainer* registry = engine.FindFirst<CharactersContainer>())
            result.enemiesLeft = registry->TeamCharacterLeft(Team::Red);
        result.coins = Currency::Money();
    }
    UserPreferences::ResetForNextEngine();
    return result;
}
