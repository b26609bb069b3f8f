// The soak: one engine, the start-up scene, then level after level through the result panel's button.
// Each level is played by PlayLoadedLevel (start taps, scripted input, to its end); the panel's button
// is then tapped by name through the input system, as a player's finger would, and the next level's
// controller is awaited. A sample after k levels is read in the first frame of level k + 1, before its
// start, so the run loads one level more than it plays.

#include "app/Soak.h"

#include "app/BotPlayer.h"

#include "game/content/GameContent.h"
#include "game/flow/GameController.h"
#include "game/flow/LoadingCanvasController.h"
#include "game/progress/UserPreferences.h"
#include "game/ui/BackManager.h"
#include "game/ui/UI_CompletedPanel.h"
#include "platform/core/event.h"
#include "platform/core/random.h"
#include "platform/content/storage.h"
#include "platform/animation/tween.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Frames to wait for a level to load or a panel to show before calling it stuck.
constexpr int kMaxWaitFrames = 3600;

// Points the process's data folder elsewhere for as long as the object lives and puts the former
// setting back at the end. RunSoak creates it before its engine, so the folder outlasts the engine
// that uses it.
class SoakDataDir {
public:
    // The former setting is read in the initializer, before SetDataDir changes it. If mkdtemp
    // fails, the throw comes before any change, so there is nothing to put back.
    explicit SoakDataDir(const std::string& given) : previous_(phx::Storage::ConfiguredDataDir()) {
        std::string dir = given;
        if (dir.empty()) {
            // mkdtemp writes the chosen letters over the six X's in place, so it needs a buffer of
            // its own to modify.
            std::string pattern = (std::filesystem::temp_directory_path() / "phalanx-soak-XXXXXX").string();
            if (!mkdtemp(pattern.data())) throw phx::StorageError(pattern + ": cannot make the soak's data folder");
            // temporary_ is set on this path alone. It stays empty for a folder the caller gave,
            // and that keeps the destructor from deleting the caller's files.
            dir = temporary_ = pattern;
        }
        phx::Storage::SetDataDir(dir);
    }
    ~SoakDataDir() {
        phx::Storage::SetDataDir(previous_);
        // The error_code form reports a failed removal without throwing, which a destructor must
        // not do; the folder is then left behind.
        std::error_code ec;
        if (!temporary_.empty()) std::filesystem::remove_all(temporary_, ec);
    }
    // A copy would restore the setting and delete the folder a second time, while the first object
    // still uses it.
    SoakDataDir(const SoakDataDir&) = delete;
    SoakDataDir& operator=(const SoakDataDir&) = delete;

private:
    std::string previous_;
    std::string temporary_;
};

// Reads the counts without stepping the engine, so they all describe the same frame. The
// subscriber count and the memory belong to the whole process, not to this engine; tweens stays 0
// when there is no tween system.
SoakSample Sample(phx::Engine& engine, int level) {
    SoakSample s;
    s.level = level;
    s.scene = LoadingCanvasController::Current();
    s.residentBytes = ResidentBytes();
    s.objects = engine.LiveObjects();
    s.components = engine.LiveComponents();
    s.routines = engine.LiveRoutines();
    s.delayedCalls = engine.PendingDelayedCalls();
    if (const phx::TweenSystem* tweens = engine.system<phx::TweenSystem>())
        s.tweens = static_cast<std::size_t>(tweens->ActiveCount());
    s.subscribers = phx::EventSubscriberCount();
    return s;
}

// Steps until a controller other than `previous` is there; nullptr when none comes.
GameController* AwaitNewLevel(phx::Engine& engine, const phx::Ref<GameController>& previous) {
    for (int i = 0; i < kMaxWaitFrames; ++i) {
        GameController* now = engine.FindFirst<GameController>();
        // Waits until the old controller's Ref reads null instead of comparing pointers, since a
        // new controller could be given the old one's address. On the first level the Ref is
        // empty, so the first controller found is returned.
        if (now && !previous.get()) return now;
        engine.StepFrames(1);
    }
    return nullptr;
}

// Taps the result panel's one button, by its name, once the panel is up; false when no panel comes.
bool TapResultButton(phx::Engine& engine, bool won) {
    for (int i = 0; i < kMaxWaitFrames && !engine.FindFirst<UI_CompletedPanel>(); ++i) engine.StepFrames(1);
    // The wait above ends either with a panel or at the frame limit, so a second look tells which
    // it was.
    if (!engine.FindFirst<UI_CompletedPanel>()) return false;
    phx::ScriptedInput* in = phx::ScriptedInput::Of(engine);
    if (!in) return false;
    phx::ScriptLine tap;
    // The tap is due at the current game time, but no frame is stepped here: it takes effect while
    // AwaitNewLevel steps. True therefore means only that the tap was handed over.
    tap.time = engine.clock().time;
    tap.kind = phx::ScriptLine::Kind::TapButton;
    tap.button = won ? "Next" : "Retry";
    in->SetScript({tap});
    return true;
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        // Control characters are dropped, not escaped. The cast matters where char is signed:
        // bytes of UTF-8 text would be negative and be dropped too.
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out;
}

}  // namespace

std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    // The second field of statm counts pages, not bytes: 25600 resident pages of 4096 bytes give
    // 104857600.
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::string SoakSample::ToJson() const {
    char buf[384];
    std::snprintf(buf, sizeof buf,
                  "{\"level\": %d, \"scene\": \"%s\", \"residentKiB\": %zu, \"objects\": %zu, \"components\": %zu, "
                  "\"routines\": %zu, \"delayedCalls\": %zu, \"tweens\": %zu, \"subscribers\": %zu}",
                  level, Escaped(scene).c_str(), residentBytes / 1024, objects, components, routines, delayedCalls,
                  tweens, subscribers);
    return buf;
}

std::string SoakResult::ToJson() const {
    std::string out = "{\"levels\": " + std::to_string(levelsPlayed) + ", \"won\": " + std::to_string(won) +
        ", \"lost\": " + std::to_string(lost) + ", \"samples\": [";
    // The comma goes before each sample but the first, so no samples gives an empty list.
    for (std::size_t i = 0; i < samples.size(); ++i) out += (i ? ", " : "") + samples[i].ToJson();
    out += "], \"frames\": " + std::to_string(frames) + ", \"checkedFrames\": " + std::to_string(checkedFrames) +
        ", \"error\": \"" + Escaped(error) + "\"}";
    return out;
}

SoakResult RunSoak(const SoakOptions& options) {
    SoakResult result;
    std::vector<int> sampleAt = options.sampleAt;
    // Makes the end of the run a sampling point even when the caller did not list it. A count
    // listed twice still gives one sample, because the loop only asks whether the number is in the
    // list.
    sampleAt.push_back(options.levels);

    const SoakDataDir dataDir(options.play.dataDir);
    GameContent::Install();
    phx::EngineConfig config;
    config.seed = options.play.seed;
    config.headless = true;
    config.headlessFrameTime = options.play.frameTime;
    {
        // The inner block destroys the engine before the two resets at the end and before the data
        // folder is put back.
        phx::Engine engine(config);
        UserPreferences::ResetForNextEngine();
        BackManager::ResetForNextEngine();
        engine.LoadSceneNow(options.play.startScene);

        phx::Ref<GameController> previous;
        // `level` is one ahead of levelsPlayed at the top of each turn, and the loop is left only
        // through its breaks.
        for (int level = 1;; ++level) {
            GameController* controller = AwaitNewLevel(engine, previous);
            if (!controller) {
                result.error = "level " + std::to_string(level) + " of the run did not load";
                break;
            }
            previous = phx::Ref<GameController>(controller);
            if (std::find(sampleAt.begin(), sampleAt.end(), result.levelsPlayed) != sampleAt.end())
                result.samples.push_back(Sample(engine, result.levelsPlayed));
            // Must stay after the sample: the last entry of sampleAt equals options.levels, and
            // leaving earlier would lose it.
            if (result.levelsPlayed == options.levels) break;

            // Each level gets its own copy of the options, so its onFrame can point to that
            // level's bot. With a negative skill the caller's onFrame stays in place.
            HeadlessRunOptions play = options.play;
            std::unique_ptr<BotPlayer> bot;
            if (options.botSkill >= 0.0f) {
                bot = std::make_unique<BotPlayer>(options.botSkill, options.play.seed, level);
                play.onFrame = [&bot](phx::Engine& e, double seconds) { return bot->OnFrame(e, seconds); };
            }
            const HeadlessRunResult played = PlayLoadedLevel(engine, play);
            if (played.outcome == "timeout") {
                result.error = "level " + std::to_string(level) + " of the run (" + LoadingCanvasController::Current() +
                    ") did not end within " + std::to_string(options.play.maxSeconds) + " s";
                break;
            }
            // Every outcome but a timeout counts as played, and whatever is not "won" counts as
            // lost, so won + lost equals levelsPlayed.
            ++result.levelsPlayed;
            (played.outcome == "won" ? result.won : result.lost)++;
            if (!TapResultButton(engine, played.outcome == "won")) {
                result.error = "level " + std::to_string(level) + " of the run showed no result panel";
                break;
            }
        }
        // Read while the engine is still alive, and reached after an error too, so a stopped run
        // reports its frames as well.
        result.frames = engine.clock().frameCount;
        result.checkedFrames = engine.checkedFrames();
    }
    UserPreferences::ResetForNextEngine();
    BackManager::ResetForNextEngine();
    return result;
}
