// `phalanx demo --headless --frames N`: a small scene built in code — runners on a level path, a
// walker on a guideway, a pulsing tween — stepped N frames, printing what happened.

#include "app/command_line.h"
#include "app/commands.h"
#include "game/util/Guideway.h"
#include "game/util/GuidewayWalker.h"
#include "platform/core/engine.h"
#include "platform/navigation/level_path.h"
#include "platform/core/log.h"
#include "platform/animation/tween.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

// Runs along the first level path at its own speed, looping at the end.
class PathRunner : public phx::Component {
public:
    // Units per game second; RunDemo gives its three runners 3, 5 and 7.
    float speed = 4.0f;
    float distance = 0.0f;
    int laps = 0;

    // Looks the path up once and keeps the reference. Without a path to follow, FixedUpdate
    // returns early and the runner stays where it is.
    void OnCreate() override { path = engine().FindFirst<phx::LevelPath>(); }
    void FixedUpdate() override {
        const phx::LevelPath* lp = path.get();
        // On a path of no length the wrap test below would hold at every step and count a lap each
        // time.
        if (!lp || lp->path().length() <= 0.0f) return;
        distance += speed * engine().clock().deltaTime;
        // Taking the length off, rather than going back to 0, keeps the overshoot: on a path of
        // 100 units, 100.03 becomes 0.03. Only one length comes off per step, so a step has to be
        // shorter than the path.
        if (distance >= lp->path().length()) {
            distance -= lp->path().length();
            ++laps;
        }
        gameObject().SetPose(lp->path().PointAtDistance(distance),
                             phx::LookRotation(lp->path().DirectionAtDistance(distance)));
    }

private:
    phx::Ref<phx::LevelPath> path;
};

struct DemoOptions {
    bool headless = false;
    int frames = 600;
};

// Builds the scene, hooks a turn counter to the walker, then steps the engine frame by frame and
// prints from the component pointers kept during the build.
void RunDemo(const DemoOptions& options) {
    phx::log::SetConsoleLevel(phx::log::Level::Warning);
    phx::Engine engine;
    // These pointers do not own anything: the components belong to objects of the engine, so they
    // must not be used once it is gone.
    std::vector<PathRunner*> runners;
    phx::GameObject* pulse = nullptr;
    GuidewayWalker* walker = nullptr;
    int walkerTurns = 0;
    engine.Build([&] {
        phx::GameObject& pathObject = engine.CreateObject("Level Path");
        auto& lp = pathObject.AddComponent<phx::LevelPath>();
        lp.points = {{0, 0, 0}, {0, 0, 20}, {8, 0, 35}, {8, 2, 50}, {0, 2, 65}};
        lp.closed = true;
        for (int i = 0; i < 3; ++i) {
            phx::GameObject& o = engine.CreateObject("Runner " + std::to_string(i + 1));
            auto& r = o.AddComponent<PathRunner>();
            r.speed = 3.0f + 2.0f * static_cast<float>(i);
            runners.push_back(&r);
        }
        pulse = &engine.CreateObject("Beacon");
        // A camera-rig stand-in riding a polyline back and forth.
        phx::GameObject& rail = engine.CreateObject("Guideway");
        rail.SetPosition(phx::Vec3(0, 6, 0));
        auto& guideway = rail.AddComponent<Guideway>();
        guideway.points = {{0, 0, 0}, {6, 0, 0}, {6, 0, 8}};
        phx::GameObject& rider = engine.CreateObject("Walker");
        walker = &rider.AddComponent<GuidewayWalker>();
        walker->guideway = guideway;
        walker->moveType = WalkerMoveType::Reverse;
        walker->speed = 5.0f;
    });
    // The lambda keeps the direction of the previous move in its own copy of last. It begins at 1,
    // so a first move in direction 1 is no turn; a change from 1 to -1 adds one.
    auto countTurn = [&, last = 1]() mutable {
        if (walker->moveDirection != last) ++walkerTurns;
        last = walker->moveDirection;
    };
    walker->WalkerMoved.SubscribeCallable(&countTurn);
    phx::Tweens::Scale(*pulse, 2.0f, 0.75f).SetLoops(-1, phx::LoopType::Yoyo);

    const phx::LevelPath* lp = engine.FindFirst<phx::LevelPath>();
    std::printf(
        "Demo scene: a closed level path of %.1f units, %zu runners, a pulsing beacon, a walker on a "
        "%.0f-unit guideway.\n",
        static_cast<double>(lp->path().length()), runners.size(), static_cast<double>(walker->guideway->MaxDistance()));
    // About five reports a run: 600 frames give one every 120. Below 5 frames the division gives
    // 0, and the 1 keeps the remainder in the loop from dividing by zero.
    const int report = std::max(1, options.frames / 5);
    for (int f = 1; f <= options.frames; ++f) {
        engine.StepFrames(1);
        // The second test reports the last frame even off the beat: 11 frames report at 2, 4, 6,
        // 8, 10 and 11.
        if (f % report == 0 || f == options.frames) {
            const phx::Vec3 w = walker->gameObject().position();
            std::printf("frame %4d  t=%6.2fs  beacon scale %.2f  walker at (%.1f, %.1f, %.1f) after %d turns", f,
                        engine.clock().time, static_cast<double>(pulse->localScale().x), static_cast<double>(w.x),
                        static_cast<double>(w.y), static_cast<double>(w.z), walkerTurns);
            std::printf("\n           ");
            for (PathRunner* r : runners) {
                const phx::Vec3 p = r->gameObject().position();
                std::printf(" | %s lap %d at (%.1f, %.1f, %.1f)", r->gameObject().name().c_str(), r->laps,
                            static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z));
            }
            std::printf("\n");
        }
    }
    // The subscription is known by the lambda's address. The lambda is destroyed before the
    // engine, which was declared earlier, so it has to be taken off here or the event would keep a
    // dangling pointer.
    walker->WalkerMoved.UnsubscribeCallable(&countTurn);
}

}  // namespace

void AddDemoCommand(CLI::App& app) {
    // Shared, because the options are bound by reference and read by the callback during parsing,
    // after this function has returned.
    auto options = std::make_shared<DemoOptions>();
    CLI::App* demo = app.add_subcommand("demo", "Step a small scene built in code and print what happened");
    cli::AddContentOption(*demo);
    demo->add_flag("--headless", options->headless, "Run without a window (the demo always does)");
    demo->add_option("--frames", options->frames, "Frames to run")->check(CLI::Range(1, 100000000));
    demo->callback([options] { RunDemo(*options); });
}
