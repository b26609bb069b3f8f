// The run: the start-up scene fades into the saved (or chosen) level; once its controller is there
// the level is started as a player's taps would, then stepped frame by frame. A reload is noticed as
// a new controller. After a win the run goes on until the prize routine has paid (the balance moves)
// or the completed panel shows, so the reported coins include the prize.

#include "app/HeadlessRun.h"

#include "game/combat/CharactersContainer.h"
#include "game/content/GameContent.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/flow/GameAction.h"
#include "game/flow/GameController.h"
#include "game/flow/LevelsLibrary.h"
#include "game/flow/LoadingScene.h"
#include "platform/content/content.h"
#include "game/progress/Currency.h"
#include "game/progress/UserPreferences.h"
#include "game/ui/BackManager.h"
#include "game/ui/UI_CompletedPanel.h"
#include "game/ui/UI_Tutorial.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/content/storage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace {

struct Outcome {
    bool won = false;
    bool lost = false;
    bool paid = false;  // the balance moved after the win: the prize is in
    bool panel = false;  // a result panel showed after the outcome
    void Won() { won = true; }
    void Lost() { lost = true; }
    void MoneyChanged(std::int32_t) {
        if (won) paid = true;
    }
    void PanelShown() {
        if (Concluded()) panel = true;
    }
    bool Concluded() const { return won || lost; }
    // Lost, or won with the prize in (or its panel up).
    bool Over() const { return lost || (won && (paid || panel)); }
};

// The run's data folder for its lifetime: the given one, or a fresh temporary one removed at the end.
class RunDataDir {
public:
    explicit RunDataDir(const std::string& given)
        : previous_(phx::Storage::ConfiguredDataDir()), previousScratch_(phx::Storage::DataDirIsScratch()) {
        if (given.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "phalanx-run-XXXXXX").string();
            if (!mkdtemp(pattern.data()))
                throw phx::StorageError(pattern + ": cannot make the run's temporary data folder");
            temporary_ = pattern;
        }
        // A folder of the run's own goes with it: nothing written there needs to reach the disk.
        phx::Storage::SetDataDir(given.empty() ? temporary_ : given, given.empty());
    }
    ~RunDataDir() {
        phx::Storage::SetDataDir(previous_, previousScratch_);
        if (temporary_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(temporary_, ec);
    }
    RunDataDir(const RunDataDir&) = delete;
    RunDataDir& operator=(const RunDataDir&) = delete;

private:
    std::string previous_;
    bool previousScratch_ = false;
    std::string temporary_;
};

// One frame of the run: the driver's own, a recorded length, or the fixed step. False: stop.
class Frames {
public:
    explicit Frames(const HeadlessRunOptions& o) : o_(o) {}
    bool Step(phx::Engine& engine) {
        if (o_.stepFrame) return o_.stepFrame(engine);
        // A recording that saw its window close ends where the window did.
        if (o_.endAfterFrames && next_ >= o_.frameLengths.size()) return false;
        if (next_ < o_.frameLengths.size())
            engine.RunFrame(o_.frameLengths[next_++]);
        else
            engine.StepFrames(1);
        return true;
    }

private:
    const HeadlessRunOptions& o_;
    std::size_t next_ = 0;
};

HeadlessRunResult PlayLoadedLevel(phx::Engine& engine, const HeadlessRunOptions& options, Frames& frames,
                                  const LevelConcluded& onConcluded);

// The taps that start a level and dismiss its tutorial, a frame apart, as a player's would be.
bool StartLevel(phx::Engine& engine, Frames& frames) {
    if (!frames.Step(engine)) return false;  // the level's first frame: characters register
    GameAction::UIActions::StartGame.Raise();
    if (!frames.Step(engine)) return false;
    // Through the overlay when it is up, so it fades away as after a real tap.
    if (UI_Tutorial* tutorial = engine.FindFirst<UI_Tutorial>(); tutorial && tutorial->isActive)
        tutorial->Dismiss();
    else
        GameAction::UIActions::TutorialCompleted.Raise();
    return true;
}

}  // namespace

namespace {
// JSON has no NaN nor infinity: a result that is not a number is reported as 0.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }
}  // namespace

std::string HeadlessRunResult::ToJson() const {
    char buf[320];
    std::snprintf(buf, sizeof buf,
                  "{\"level\": %d, \"outcome\": \"%s\", \"soldiers\": %d, \"enemiesLeft\": %d, \"seconds\": %.2f, "
                  "\"progress\": %.3f, \"coins\": %d%s}",
                  level, outcome.c_str(), soldiers, enemiesLeft, Finite(seconds), Finite(progress), coins,
                  saved ? "" : ", \"saved\": false");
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
    if (!saved) return std::string(buf) + " The progress could not be saved.";
    return buf;
}

void HeadlessRunOptions::TakeRecordedFrames() {
    std::vector<phx::ScriptLine> rest;
    for (const auto& line : input) {
        if (line.kind == phx::ScriptLine::Kind::Frame)
            frameLengths.push_back(line.frameLength);
        else if (line.kind == phx::ScriptLine::Kind::End)
            endAfterFrames = true;
        else
            rest.push_back(line);
    }
    if (!frameLengths.empty()) autoStart = false;
    input = std::move(rest);
}

HeadlessRunResult PlayLoadedLevel(phx::Engine& engine, const HeadlessRunOptions& options) {
    Frames frames(options);
    return PlayLoadedLevel(engine, options, frames, {});
}

namespace {
HeadlessRunResult PlayLoadedLevel(phx::Engine& engine, const HeadlessRunOptions& options, Frames& frames,
                                  const LevelConcluded& onConcluded) {
    HeadlessRunResult result;
    UserPreferences* prefs = UserPreferences::instance();
    result.level = LevelsLibrary::LevelNumber(prefs ? prefs->playerData.levelId : 0);

    Outcome outcome;
    GameAction::OnLevelCompleted.Subscribe(&outcome, &Outcome::Won);
    GameAction::OnLevelFailed.Subscribe(&outcome, &Outcome::Lost);
    Currency::OnMoneyChanged.Subscribe(&outcome, &Outcome::MoneyChanged);
    UI_CompletedPanel::OnShown.Subscribe(&outcome, &Outcome::PanelShown);
    struct Unsubscribe {
        Outcome& o;
        ~Unsubscribe() {
            GameAction::OnLevelCompleted.Unsubscribe(&o, &Outcome::Won);
            GameAction::OnLevelFailed.Unsubscribe(&o, &Outcome::Lost);
            Currency::OnMoneyChanged.Unsubscribe(&o, &Outcome::MoneyChanged);
            UI_CompletedPanel::OnShown.Unsubscribe(&o, &Outcome::PanelShown);
        }
    } unsubscribe{outcome};

    phx::Ref<GameController> controller(engine.FindFirst<GameController>());
    bool open = !options.autoStart || StartLevel(engine, frames);
    const double runStart = engine.clock().time;
    double levelStart = runStart;
    double concludedAt = -1.0;
    std::vector<phx::ScriptLine> script = options.input;
    for (auto& line : script) line.time += runStart;
    phx::ScriptedInput* in = phx::ScriptedInput::Of(engine);
    if (in) in->SetScript(std::move(script));

    auto finished = [&] {
        const bool over = outcome.Over();
        // A player's own run may go on from the result panel into the next level.
        return over && (options.autoStart || !in || in->scriptFinished());
    };
    auto report = [&] {
        result.outcome = outcome.won ? "won" : outcome.lost ? "lost" : open ? "timeout" : "closed";
        result.seconds = (concludedAt >= 0.0 ? concludedAt : engine.clock().time) - levelStart;
        if (const FollowerBehaviour* crowd = engine.FindFirst<FollowerBehaviour>()) {
            result.soldiers = crowd->WarriorsAmount();
            result.progress = crowd->OnTrackProgress();
        }
        if (const CharactersContainer* registry = engine.FindFirst<CharactersContainer>())
            result.enemiesLeft = registry->TeamCharacterLeft(Team::Red);
        result.coins = Currency::Money();
        if (const UserPreferences* p = UserPreferences::instance()) result.saved = !p->lastSaveFailed();
    };
    bool stop = false, told = false;
    while (open && !stop && (options.onFrame || !finished()) && engine.clock().time - runStart < options.maxSeconds) {
        open = frames.Step(engine);
        if (options.onFrame) stop = options.onFrame(engine, engine.clock().time - levelStart);
        if (outcome.Concluded() && concludedAt < 0.0) concludedAt = engine.clock().time;
        if (outcome.Over() && !told) {
            told = true;
            if (onConcluded) {
                report();
                onConcluded(result);
            }
        }
        if (controller.get()) continue;
        if (options.autoStart && outcome.Concluded()) continue;
        GameController* now = engine.FindFirst<GameController>();
        if (!now) continue;
        controller = phx::Ref<GameController>(now);
        if (outcome.Concluded()) {
            // The result panel's button loaded the next level (or the same one again).
            outcome = Outcome{};
            concludedAt = -1.0;
            told = false;
            ++result.levelsPlayed;
            const UserPreferences* saved = UserPreferences::instance();
            result.level = LevelsLibrary::LevelNumber(saved ? saved->playerData.levelId : 0);
        } else if (options.autoStart) {
            // The level was reloaded: start the new one once it is there.
            open = StartLevel(engine, frames) && open;
        }
        levelStart = engine.clock().time;
    }

    report();
    return result;
}
}  // namespace

namespace {
// The level's file and what kept it from loading, from the lines the load logged.
std::string WhyNotLoaded(phx::Engine& engine, const phx::log::LogCapture& capture, const std::string& startScene) {
    std::string scene;
    if (const LoadingScene* start = engine.FindFirst<LoadingScene>(); start && start->levels) {
        const UserPreferences* prefs = UserPreferences::instance();
        if (const LevelData* level = start->levels->GetLevel(prefs ? prefs->playerData.levelId : 0))
            scene = level->scene;
    } else if (const phx::Scene* active = engine.activeScene(); active && active->name() != startScene) {
        scene = active->name();  // it loaded, but it is no level
    }
    std::string file;
    if (!scene.empty()) {
        try {
            file = phx::Content::SceneFile(scene);
        } catch (const phx::ContentError&) {
            file = scene;
        }
    }
    std::string why;
    for (const phx::log::Line& line : capture.lines())
        if (line.level == phx::log::Level::Error) why += (why.empty() ? "" : "; ") + line.text;
    if (why.empty()) why = file.empty() ? "the start-up scene started no level" : "the scene has no GameController";
    return (file.empty() ? std::string("the level") : file) + ": the level did not load: " + why;
}
}  // namespace

HeadlessRunResult RunLevelHeadless(const HeadlessRunOptions& options, const LevelConcluded& onConcluded) {
    std::optional<RunDataDir> dataDir;
    if (!options.keepDataDir || !options.dataDir.empty()) dataDir.emplace(options.dataDir);
    // One game at a time on a folder that outlives the run: two would each save over the other's win.
    std::optional<phx::Storage::FolderLock> lock;
    if (!phx::Storage::DataDirIsScratch()) lock.emplace(phx::Storage::DataDir(), options.waitForDataDir);
    GameContent::Install();
    phx::EngineConfig config;
    config.seed = options.seed;
    config.headless = !options.windowed;
    config.headlessFrameTime = options.frameTime;
    HeadlessRunResult result;
    {
        phx::Engine engine(config);
        if (options.onEngine) options.onEngine(engine);
        Frames frames(options);
        UserPreferences::ResetForNextEngine();
        BackManager::ResetForNextEngine();
        UserPreferences* prefs = UserPreferences::instance();
        if (options.level && prefs) prefs->playerData.levelId = std::max(*options.level, 1) - 1;
        result.level = LevelsLibrary::LevelNumber(prefs ? prefs->playerData.levelId : 0);

        std::optional<phx::log::LogCapture> capture(std::in_place);  // what the load says, while it lasts
        engine.LoadSceneNow(options.startScene);
        // The start-up scene fades into the level; wait for its controller.
        GameController* controller = nullptr;
        bool open = true;
        for (int i = 0; i < 600 && !controller && open; ++i) {
            open = frames.Step(engine);
            controller = engine.FindFirst<GameController>();
        }
        if (!open) {
            result.outcome = "closed";
        } else if (!controller) {
            throw LevelNotLoaded(WhyNotLoaded(engine, *capture, options.startScene));
        } else {
            capture.reset();
            result = PlayLoadedLevel(engine, options, frames, onConcluded);
        }
    }
    UserPreferences::ResetForNextEngine();
    BackManager::ResetForNextEngine();
    return result;
}
