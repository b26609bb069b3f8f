// The back key: spacing of presses, the stack of receivers, destroyed receivers, the manager's own
// lifetime, and the key on every platform.

#include "game/ui/BackAction.h"
#include "game/ui/BackActionListener.h"
#include "game/ui/BackManager.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/content/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace phx;

namespace {

// Sends back key presses through whole engine frames and checks who heard them. Receivers add
// their names to this one list, either from a component registered by hand or from a
// BackActionListener, which is on the manager's stack while active. The list and the manager's
// static state outlive a single engine, so the fixture resets both before each test. Presses are
// timed by the seconds given to the frame, and tests that are not about spacing leave a full
// second between them.
std::vector<std::string> g_heard;

// A receiver that registers itself by hand and never unregisters, so its destruction is the
// manager's to notice.
class BackTestReceiver : public Component, public IBackAction {
public:
    void OnBackAction() override { g_heard.push_back(gameObject().name()); }
};
PHX_REGISTER_COMPONENT(BackTestReceiver, [](auto&) {});

// Has the interface but is no Component, which is the case RegisterObject must refuse.
class BackTestNotAComponent : public IBackAction {
public:
    void OnBackAction() override {}
};

class BackManagerTest : public ::testing::Test {
protected:
    BackManagerTest() {
        BackManager::ResetForNextEngine();
        g_heard.clear();
        // One test switches through the platforms, so each test sets its own starting point.
        Input::system()->SetPlatform(RuntimePlatform::Linux);
    }
    // A destructor's body runs before its members go, so the reset happens while the engine still
    // exists.
    ~BackManagerTest() override { BackManager::ResetForNextEngine(); }

    BackTestReceiver& Receiver(const char* name) {
        auto& r = engine.CreateObject(name).AddComponent<BackTestReceiver>();
        // True means newly added; a receiver already on the stack would give false.
        EXPECT_TRUE(BackManager::instance()->RegisterObject(&r));
        return r;
    }
    // A listener wired to record its own name.
    BackActionListener& Listener(const char* name) {
        GameObject& o = engine.CreateObject(name);
        auto& l = o.AddComponent<BackActionListener>();
        // Captures its own copy of the name, so the callback does not depend on the caller's
        // pointer.
        l.onBackAction.AddListener([n = std::string(name)] { g_heard.push_back(n); });
        return l;
    }
    // One frame of `realSeconds`, with the back key going down in it.
    void PressBackAfter(float realSeconds) {
        // The key goes in before the frame that handles it, and the press counts at the time after
        // realSeconds has been added: 0.10 and then 0.90 puts the second press at 1.00.
        Input::system()->KeyDown({Key::Back, '\0'});
        engine.RunFrame(realSeconds);
    }

    Engine engine;
};

}  // namespace

TEST_F(BackManagerTest, PressesCloserThanAQuarterSecondToTheLastAcceptedAreIgnored) {
    Receiver("A");
    struct Press {
        float after;  // real seconds since the previous press
        bool heard;
    };
    // At 0.10 (too soon after the start), 1.00, 1.20, 1.30, 1.54 and 1.56 s: spacing counts from the
    // last accepted press, not the last press.
    const Press presses[] = {{0.10f, false}, {0.90f, true},  {0.20f, false},
                             {0.10f, true},  {0.24f, false}, {0.02f, true}};
    std::size_t heard = 0;
    for (const Press& p : presses) {
        PressBackAfter(p.after);
        // 1.30 counts although it is 0.10 after the refused press at 1.20, because it is 0.30
        // after the accepted one at 1.00. 1.54 is only 0.24 after 1.30 and is refused, and 1.56 is
        // 0.26 after it.
        if (p.heard) ++heard;
        EXPECT_EQ(g_heard.size(), heard) << "at " << engine.clock().realTime << " s";
    }
    EXPECT_NEAR(BackManager::instance()->lastBackPressed(), 1.56, 1e-5);
}

TEST_F(BackManagerTest, OnlyTheTopReceiverHearsAndLeavingHandsTheKeyDown) {
    BackActionListener& a = Listener("A");
    // Registered last, so B is on top of the stack.
    BackActionListener& b = Listener("B");
    PressBackAfter(1.0f);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"B"}));
    b.gameObject().SetActive(false);
    PressBackAfter(1.0f);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"B", "A"}));
    b.gameObject().SetActive(true);  // back on top
    PressBackAfter(1.0f);
    EXPECT_EQ(g_heard.back(), "B");

    BackManager& m = *BackManager::instance();
    EXPECT_FALSE(m.RegisterObject(&a)) << "already registered";
    EXPECT_EQ(m.backObjects().size(), 2u);
    EXPECT_TRUE(m.UnregisterObject(&a));
    // Removing a receiver that is no longer there is harmless and answers false.
    EXPECT_FALSE(m.UnregisterObject(&a));
    log::LogCapture log;
    BackTestNotAComponent loose;
    EXPECT_FALSE(m.RegisterObject(&loose));
    EXPECT_TRUE(log.Contains(log::Level::Error, "must be a component"));
}

TEST_F(BackManagerTest, ADestroyedTopIsDroppedAndThePressGoesToTheNextLiveOne) {
    Receiver("A");
    BackTestReceiver& b = Receiver("B");
    BackTestReceiver& c = Receiver("C");
    // Two dead entries lie above A, so a single press has to drop both before it finds a live
    // receiver.
    engine.Destroy(c.gameObject());
    engine.Destroy(b.gameObject());
    engine.StepFrames(1);
    PressBackAfter(1.0f);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"A"}));
    EXPECT_EQ(BackManager::instance()->backObjects().size(), 1u);

    // With nobody left a press does nothing, but still opens a new quarter second.
    engine.Destroy(*engine.FindObject("A"));
    engine.StepFrames(1);
    PressBackAfter(1.0f);
    EXPECT_EQ(g_heard.size(), 1u);
    EXPECT_TRUE(BackManager::instance()->backObjects().empty());
    const double windowStart = BackManager::instance()->lastBackPressed();
    // With D on the stack, silence after the next press can only come from the spacing and not
    // from an empty stack.
    Receiver("D");
    PressBackAfter(0.1f);
    EXPECT_EQ(g_heard.size(), 1u);
    // A refused press leaves the time alone, so repeated tapping cannot keep pushing the window
    // along.
    EXPECT_EQ(BackManager::instance()->lastBackPressed(), windowStart);
}

TEST_F(BackManagerTest, TheKeyWorksOnEveryPlatformAndOnScreenButtonsToo) {
    Listener("Panel");
    const RuntimePlatform platforms[] = {RuntimePlatform::Linux,   RuntimePlatform::Windows, RuntimePlatform::MacOS,
                                         RuntimePlatform::Android, RuntimePlatform::IPhone,  RuntimePlatform::Headless};
    for (RuntimePlatform p : platforms) {
        Input::system()->SetPlatform(p);
        const std::size_t before = g_heard.size();
        PressBackAfter(1.0f);
        EXPECT_EQ(g_heard.size(), before + 1) << static_cast<int>(p);
    }
    auto& button = engine.CreateObject("Back Button").AddComponent<BackAction>();
    // A second without a key, so the on-screen button's call is not refused for following the last
    // press too closely.
    engine.RunFrame(1.0f);
    button.InvokeBackAction();
    EXPECT_EQ(g_heard.size(), std::size(platforms) + 1);
}

TEST_F(BackManagerTest, AListenerLeavingAfterTheManagerIsGoneLeavesItAlone) {
    BackActionListener& late = Listener("Late");
    // existing() only looks, while instance() would make a manager when there is none.
    BackManager* m = BackManager::existing();
    ASSERT_NE(m, nullptr);
    engine.Destroy(m->gameObject());
    engine.StepFrames(1);
    log::LogCapture log;
    // Switching the listener off makes it unregister, at a moment when there is no manager to
    // unregister from.
    late.gameObject().SetActive(false);
    EXPECT_EQ(engine.Count<BackManager>(true), 0) << "nothing made on the way out";
    EXPECT_FALSE(log.Contains("[Singleton]")) << "and nothing said";
    EXPECT_EQ(BackManager::existing(), nullptr);
}

TEST_F(BackManagerTest, AManagerPlacedInASceneDoesNotSwitchTheKeyOffWhenItGoes) {
    RegisterSceneBuilder("back manager placed",
                         [](Engine& e, Scene&) { e.CreateObject("Scene Back Manager").AddComponent<BackManager>(); });
    RegisterSceneBuilder("back manager gone", [](Engine&, Scene&) {});
    engine.LoadSceneNow("back manager placed");
    // The manager from the scene is the one returned; no second one is made beside it.
    BackManager* placed = BackManager::instance();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->gameObject().name(), "Scene Back Manager");
    engine.LoadSceneNow("back manager gone");

    // Registering needs a manager after the placed one went with its scene, so a new one is made,
    // as its name below shows.
    Listener("After");
    BackManager* kept = BackManager::instance();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->gameObject().name(), "(singleton) BackManager");
    PressBackAfter(1.0f);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"After"}));
}
