// What a player sees change, on a steered run of level 1: the gate's label pops up over the crowd and
// goes, the count over the crowd follows the head-count and punches at each change, a struck soldier
// flashes and takes its own look back, the prize's coins fly to the counter and all land, confetti
// bursts at the win, and the camera shakes only while a shake lasts.

#include "app/HeadlessRun.h"
#include "game/combat/CharacterLook.h"
#include "game/crowd/CameraDirector.h"
#include "game/crowd/CameraShake.h"
#include "game/crowd/CrowdFeedback.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/ui/Feedback.h"
#include "game/ui/UI_CoinsFlight.h"
#include "platform/animation/particles.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <functional>
#include <string>

using namespace phx;

namespace {

// Level 1 steered left through its three gates into the squad; `each` sees every frame.
HeadlessRunResult Play(const std::function<void(Engine&, double)>& each, double seconds = 26.0) {
    // Every run gets its own data folder, which has to outlive RunLevelHeadless because the
    // options point at it.
    test::TempDataDir dir;
    HeadlessRunOptions o;
    o.seed = 7;
    o.maxSeconds = 40;
    o.dataDir = dir.path();
    o.input = ParseInputScript("0.5 stick -1 0\n14 stick 1 0\n15.5 stick 0 0\n", "steer.txt");
    o.onFrame = [&](Engine& e, double t) {
        // The observer runs before the time check, so the frame that passes the limit is still
        // seen. The limits used in this file, 7 to 26 seconds, all lie below maxSeconds.
        each(e, t);
        return t > seconds;
    };
    return RunLevelHeadless(o);
}

}  // namespace

TEST(CrowdFeedback, GatesPopTheirLabelAndTheCountPunchesAtEachChange) {
    std::vector<std::string> pops;
    int mismatches = 0, punches = 0, lastCount = -1;
    bool popSeenGone = false, checkPunch = false;
    Play(
        [&](Engine& e, double) {
            CrowdFeedback* f = e.FindFirst<CrowdFeedback>();
            const FollowerBehaviour* crowd = e.FindFirst<FollowerBehaviour>();
            if (!f || !crowd) return;
            const TextLabel3D* pop = f->popLabel.get();
            const TextLabel3D* count = f->countLabel.get();
            ASSERT_TRUE(pop && count);
            // A label stays up for many frames, so it is recorded only when its text differs from
            // the last one recorded. Two equal labels in a row would count as one; the three gates
            // here all differ.
            if (f->popping() && (pops.empty() || pops.back() != pop->text)) pops.push_back(pop->text);
            // Rewritten on each frame without a pop, so what remains at the end is the state on
            // the last such frame.
            if (!pops.empty() && !f->popping()) popSeenGone = !pop->enabled();
            const int n = crowd->WarriorsAmount();
            if (n > 0 && count->text != std::to_string(n)) ++mismatches;
            // The frame after a change the count is bigger than its rest size.
            if (checkPunch) punches += count->gameObject().localScale().x > 1.0f;
            // Set after the check above, so a change seen now is tested on the next frame. With
            // lastCount starting at -1, the crowd's first appearance is not taken for a change.
            checkPunch = lastCount > 0 && n > 0 && n != lastCount;
            lastCount = n;
            // Over the middle of the soldiers, above their heads.
            EXPECT_GT(count->gameObject().position().y, 2.0f);
        },
        16.0);
    ASSERT_EQ(pops.size(), 3u);
    EXPECT_EQ(pops[0], "+5");
    EXPECT_EQ(pops[1], "+6");
    // The bytes C3 97 are the multiplication sign in UTF-8. The literal is split because a hex
    // escape would otherwise swallow the digit 2 that follows.
    EXPECT_EQ(pops[2],
              "\xC3\x97"
              "2");
    EXPECT_TRUE(popSeenGone) << "the label goes once it has risen away";
    // Three gates, each allowed one late frame, give the limit of 3.
    EXPECT_LE(mismatches, 3) << "the count lags a change by one frame at most";
    EXPECT_GE(punches, 3);
}

TEST(CrowdFeedback, AStruckSoldierFlashesAndTakesItsOwnLookBack) {
    int flashing = 0, restored = 0;
    std::vector<Ref<CharacterLook>> seen;
    // Both counters add up per soldier and per frame, so one flash counts many times and only
    // being above zero means anything.
    Play(
        [&](Engine& e, double) {
            for (CharacterLook* look : e.FindAll<CharacterLook>()) {
                auto* r = look->GetComponent<MeshRenderer>();
                if (!r) continue;
                if (look->flashing()) {
                    ++flashing;
                    EXPECT_EQ(r->sharedMaterial->name, "Hit Flash");
                } else if (r->sharedMaterial && r->sharedMaterial->name == "Hit Flash") {
                    // The look must be given back in the same frame that flashing() turns false;
                    // one frame of delay already fails here.
                    ADD_FAILURE() << "a soldier kept the flash after it ended";
                } else if (r->sharedMaterial) {
                    restored += r->sharedMaterial->name.find("Soldier") != std::string::npos;
                }
            }
        },
        19.0);
    EXPECT_GT(flashing, 0) << "the fight struck someone";
    EXPECT_GT(restored, 0);
}

TEST(CrowdFeedback, ThePrizesCoinsFlyToTheCounterAndAllLand) {
    bool started = false, allLanded = false;
    double paidAt = -1.0, doneAt = -1.0;
    int coins = 0;
    // Stores the engine's time when the prize is paid. The engine exists only during the run, so
    // the frame callback fills in the pointer.
    struct Paid {
        double* at;
        Engine* e = nullptr;
        void On(int) { *at = e ? e->clock().time : 0.0; }
    };
    Paid paid{&paidAt};
    Feedback::PrizePaid.Subscribe(&paid, &Paid::On);
    bool confetti = false;
    const HeadlessRunResult r = Play([&](Engine& e, double) {
        paid.e = &e;
        const UI_CoinsFlight* flight = e.FindFirst<UI_CoinsFlight>();
        if (!flight) return;
        coins = flight->coins;
        if (flight->flying()) started = true;
        // Before the flight begins flying() is false as well, so started tells waiting from
        // finished. The doneAt test keeps the first landing time from being overwritten by later
        // frames.
        if (started && !flight->flying() && doneAt < 0.0) {
            doneAt = e.clock().time;
            allLanded = flight->landed() == flight->coins;
        }
        if (GameObject* c = e.FindObject("Confetti"))
            if (auto* p = c->GetComponent<ParticleEffect>(); p && p->particleCount() > 0) confetti = true;
    });
    // Comes before the first ASSERT, which leaves the test at once on failure and would keep the
    // event bound to a local object.
    Feedback::PrizePaid.Unsubscribe(&paid, &Paid::On);
    ASSERT_EQ(r.outcome, "won");
    ASSERT_GE(paidAt, 0.0);
    EXPECT_TRUE(started);
    EXPECT_TRUE(allLanded);
    const UI_CoinsFlight defaults;
    // The last coin sets off (coins - 1) staggers after the first and then needs a full flight:
    // with 10 coins, 9 staggers plus one flightSeconds. The timings come from a
    // default-constructed flight, so the scene has to use the same values.
    EXPECT_NEAR(doneAt - paidAt, defaults.stagger * (coins - 1) + defaults.flightSeconds, 0.05);
    EXPECT_TRUE(confetti) << "the win bursts the confetti";
}

TEST(CameraShake, ABlastByTheCrowdShakesTheCameraForItsSecondsOnly) {
    double shakeFrom = -1.0;
    float most = 0.0f, after = 0.0f;
    float amplitude = 0.0f, seconds = 0.0f;
    Play(
        [&](Engine& e, double t) {
            CameraShake* shake = e.FindFirst<CameraShake>();
            const CameraDirector* director = e.FindFirst<CameraDirector>();
            const FollowerBehaviour* crowd = e.FindFirst<FollowerBehaviour>();
            if (!shake || !director || !crowd || !director->runningCamera) return;
            amplitude = shake->amplitude;
            seconds = shake->seconds;
            // Fires once: shakeFrom is both the start time and the mark that the blasts were
            // raised.
            if (t > 5.0 && shakeFrom < 0.0) {
                // Raised first, while no shake is running, so the check after it can only be
                // answered by this blast 40 units to the side.
                Feedback::CannonBlast.Raise(crowd->gameObject().position() + Vec3(40.0f, 0.0f, 0.0f));  // too far
                EXPECT_FALSE(shake->shaking());
                Feedback::CannonBlast.Raise(crowd->gameObject().position());
                EXPECT_TRUE(shake->shaking());
                shakeFrom = e.clock().time;
                return;
            }
            // The offset below is measured from the running camera, so frames in which another
            // shot is up would show the distance between two cameras instead of a shake.
            if (shakeFrom < 0.0 || director->Current() != CameraDirector::Shot::Running) return;
            // Without a shake the two positions agree to within 1e-4, so this distance is the
            // shake alone.
            const float off = glm::length(shake->gameObject().position() - director->runningCamera->position());
            // Frames inside the shake's time feed most, those of the following second feed after.
            // The run's 7 second limit leaves about 2 seconds from the blast for both.
            if (e.clock().time < shakeFrom + shake->seconds)
                most = std::max(most, off);
            else if (e.clock().time < shakeFrom + shake->seconds + 1.0)
                after = std::max(after, off);
        },
        7.0);
    // Also fails if the callback never found a camera, since amplitude then keeps its initial
    // zero.
    ASSERT_GT(amplitude, 0.0f) << "the camera rig sets a shake";
    EXPECT_GT(most, 0.02f);
    EXPECT_LE(most, amplitude * 1.01f);
    EXPECT_LT(after, 1e-4f);
}
