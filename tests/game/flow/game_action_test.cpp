// The event hub: raises on empty lists, changes during a raise, duplicates, arguments, nested
// raises and the lookup of argument-free events by name.

#include "game/flow/GameAction.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Checks the rules of the global event hub: call order, changes during a raise, duplicate
// subscriptions, arguments, nested raises and lookup by name. Small listeners append their names
// to one shared log, and the tests compare that log with the expected order of calls. The events
// and the log outlive a single test, so the fixture clears the log before each test, and tests
// that subscribe must remove their listeners before those locals go out of scope.
std::vector<std::string> g_calls;

struct Listener {
    std::string name;
    // Needed together with subscribeOnCall by HearAndChangeTheList, which uses both without
    // checking them. Listeners that are subscribed with another method can leave the two null.
    phx::Event<>* selfRemovingFrom = nullptr;
    Listener* subscribeOnCall = nullptr;

    void Hear() { g_calls.push_back(name); }
    void Other() { g_calls.push_back(name + ".other"); }
    // Removes its own subscription and adds another listener while the event is still calling its
    // list. The name is logged first, so the log shows that the call took place.
    void HearAndChangeTheList() {
        g_calls.push_back(name);
        selfRemovingFrom->Unsubscribe(this, &Listener::HearAndChangeTheList);
        selfRemovingFrom->Subscribe(subscribeOnCall, &Listener::Hear);
    }
    void Text(std::string id) { g_calls.push_back(name + ":" + id); }
    void Number(int n) { g_calls.push_back(name + ":" + std::to_string(n)); }
    // std::to_string writes a float with six decimals, so 0.25 is logged as 0.250000.
    void Progress(float p) { g_calls.push_back(name + ":" + std::to_string(p)); }
};

// The killed-event chain: the first subscriber decides the level from inside the raise.
struct KillWatcher {
    std::string name;
    // Holds addresses, not copies, so a test can check that the very object that was raised came
    // through.
    std::vector<const Character*> seen{};
    bool decides = false;
    void OnKilled(Character& c) {
        seen.push_back(&c);
        g_calls.push_back(name);
        // The nested raise runs to its end before this method returns. Its listeners are therefore
        // logged after this watcher and before the next subscriber of the outer event.
        if (decides) GameAction::OnLevelCompleted.Raise();
    }
};

class GameActionTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
};

}  // namespace

TEST_F(GameActionTest, RaisingAnyEventWithoutSubscribersDoesNothing) {
    // The hub starts empty and every test (and component) leaves it so.
    const bool anySubscribed = GameAction::OnCharacterSpawned.HasSubscribers() ||
        GameAction::OnCharacterKilled.HasSubscribers() || GameAction::OnLevelStart.HasSubscribers() ||
        GameAction::OnUpgradeLeveledUp.HasSubscribers() || GameAction::StartFollowingPath.HasSubscribers() ||
        GameAction::StartFighting.HasSubscribers() || GameAction::OnLevelCompleted.HasSubscribers() ||
        GameAction::OnLevelFailed.HasSubscribers() || GameAction::OnDoorsDestroyed.HasSubscribers() ||
        GameAction::UIActions::ShowTutorial.HasSubscribers() ||
        GameAction::UIActions::TutorialCompleted.HasSubscribers() || GameAction::UIActions::SetLevel.HasSubscribers() ||
        GameAction::UIActions::OnProgressChanged.HasSubscribers() ||
        GameAction::UIActions::StartGame.HasSubscribers() || GameAction::UIActions::HideMenu.HasSubscribers() ||
        GameAction::UIActions::ShowGameMenu.HasSubscribers();
    ASSERT_FALSE(anySubscribed) << "a subscription was left behind";

    alignas(std::max_align_t) unsigned char standIn[64] = {};
    Character& someone = *reinterpret_cast<Character*>(standIn);  // the hub never looks inside
    GameAction::OnCharacterSpawned.Raise(someone);
    GameAction::OnCharacterKilled.Raise(someone);
    GameAction::OnLevelStart.Raise();
    GameAction::OnUpgradeLeveledUp.Raise("speed");
    GameAction::StartFollowingPath.Raise();
    GameAction::StartFighting.Raise();
    GameAction::OnLevelCompleted.Raise();
    GameAction::OnLevelFailed.Raise();
    GameAction::OnDoorsDestroyed.Raise();
    GameAction::UIActions::ShowTutorial.Raise();
    GameAction::UIActions::TutorialCompleted.Raise();
    GameAction::UIActions::SetLevel.Raise(3);
    GameAction::UIActions::OnProgressChanged.Raise(0.5f);
    GameAction::UIActions::StartGame.Raise();
    GameAction::UIActions::HideMenu.Raise();
    GameAction::UIActions::ShowGameMenu.Raise();
    // Getting here is the main result: sixteen raises on empty lists have returned, with arguments
    // and without.
    EXPECT_TRUE(g_calls.empty());
}

// The list starts as changer, after. During the first raise changer takes itself off and late is
// added, yet after is still called exactly once and late is not called. The second raise runs the
// new list: after, late.
TEST_F(GameActionTest, ChangesMadeDuringARaiseTakeEffectFromTheNextRaise) {
    auto& event = GameAction::UIActions::StartGame;
    Listener late{"late"};
    Listener changer{"changer", &event, &late};
    Listener after{"after"};
    event.Subscribe(&changer, &Listener::HearAndChangeTheList);
    event.Subscribe(&after, &Listener::Hear);

    event.Raise();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"changer", "after"}));
    g_calls.clear();
    event.Raise();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"after", "late"}));

    // Only two subscriptions are left to remove, because changer took itself off during the first
    // raise.
    event.Unsubscribe(&after, &Listener::Hear);
    event.Unsubscribe(&late, &Listener::Hear);
    EXPECT_FALSE(event.HasSubscribers());
}

// A callback is matched by object and method together. The same pair may be in the list twice and
// is then called twice, in the order of subscription.
TEST_F(GameActionTest, ADuplicateIsCalledPerOccurrenceAndUnsubscribeRemovesOneEqualCallback) {
    auto& event = GameAction::OnLevelStart;
    Listener a{"a"};
    Listener b{"b"};
    event.Subscribe(&a, &Listener::Hear);
    event.Subscribe(&b, &Listener::Hear);
    event.Subscribe(&a, &Listener::Other);
    event.Subscribe(&a, &Listener::Hear);

    event.Raise();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "b", "a.other", "a"}));

    g_calls.clear();
    event.Unsubscribe(&a, &Listener::Hear);  // the last occurrence of this object and operation
    event.Raise();
    // The order shows which copy went. Had the first one been removed, the log would read b,
    // a.other, a.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "b", "a.other"}));

    g_calls.clear();
    event.Unsubscribe(&a, &Listener::Hear);
    event.Unsubscribe(&a, &Listener::Hear);  // none left: nothing changes
    event.Raise();
    // The other method of the same object stays subscribed, so removing one callback does not
    // remove the whole listener.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b", "a.other"}));

    event.Unsubscribe(&b, &Listener::Hear);
    event.Unsubscribe(&a, &Listener::Other);
    EXPECT_FALSE(event.HasSubscribers());
}

// One event has two subscribers and the others have one each. The log thus shows both that an
// argument is passed on to the second listener intact and that no event reaches the listeners of
// another.
TEST_F(GameActionTest, ArgumentsReachEverySubscriberUnchanged) {
    Listener a{"a"};
    Listener b{"b"};
    GameAction::OnUpgradeLeveledUp.Subscribe(&a, &Listener::Text);
    GameAction::OnUpgradeLeveledUp.Subscribe(&b, &Listener::Text);
    GameAction::UIActions::SetLevel.Subscribe(&a, &Listener::Number);
    GameAction::UIActions::OnProgressChanged.Subscribe(&b, &Listener::Progress);

    GameAction::OnUpgradeLeveledUp.Raise("speed");
    GameAction::UIActions::SetLevel.Raise(-4);
    GameAction::UIActions::OnProgressChanged.Raise(0.25f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:speed", "b:speed", "a:-4", "b:0.250000"}));

    GameAction::OnUpgradeLeveledUp.Unsubscribe(&a, &Listener::Text);
    GameAction::OnUpgradeLeveledUp.Unsubscribe(&b, &Listener::Text);
    GameAction::UIActions::SetLevel.Unsubscribe(&a, &Listener::Number);
    GameAction::UIActions::OnProgressChanged.Unsubscribe(&b, &Listener::Progress);
}

// The first subscriber raises the level-completed event while the killed event is still being
// delivered. The log must read controller, finale, spawner: the nested raise finishes first, then
// the outer one goes on with its own argument.
TEST_F(GameActionTest, SubscribersAfterTheOneThatDecidesTheLevelGetTheSameCharacter) {
    KillWatcher controller{"controller"};
    controller.decides = true;
    KillWatcher spawner{"spawner"};
    Listener finale{"finale"};
    GameAction::OnCharacterKilled.Subscribe(&controller, &KillWatcher::OnKilled);
    GameAction::OnCharacterKilled.Subscribe(&spawner, &KillWatcher::OnKilled);
    GameAction::OnLevelCompleted.Subscribe(&finale, &Listener::Hear);

    alignas(std::max_align_t) unsigned char standIn[64] = {};
    Character& dead = *reinterpret_cast<Character*>(standIn);
    GameAction::OnCharacterKilled.Raise(dead);

    EXPECT_EQ(g_calls, (std::vector<std::string>{"controller", "finale", "spawner"}));
    ASSERT_EQ(spawner.seen.size(), 1u);
    // Comparing addresses proves identity, which comparing contents could not.
    EXPECT_EQ(spawner.seen[0], &dead) << "passed by reference, not copied";
    EXPECT_EQ(controller.seen[0], &dead);

    GameAction::OnCharacterKilled.Unsubscribe(&controller, &KillWatcher::OnKilled);
    GameAction::OnCharacterKilled.Unsubscribe(&spawner, &KillWatcher::OnKilled);
    GameAction::OnLevelCompleted.Unsubscribe(&finale, &Listener::Hear);
}

// The expected values are the addresses of the hub's own events, so a match means the same object
// and not merely an equal one. Names that must not be found expect null.
TEST(GameActionFindEvent, FindsExactlyTheArgumentFreeGameplayEvents) {
    struct Case {
        const char* name;
        phx::Event<>* expected;
    };
    const Case cases[] = {
        {"OnLevelStart", &GameAction::OnLevelStart},
        {"StartFollowingPath", &GameAction::StartFollowingPath},
        {"StartFighting", &GameAction::StartFighting},
        {"OnLevelCompleted", &GameAction::OnLevelCompleted},
        {"OnLevelFailed", &GameAction::OnLevelFailed},
        {"OnDoorsDestroyed", &GameAction::OnDoorsDestroyed},
        // Events with arguments are not bindable by name.
        {"OnCharacterSpawned", nullptr},
        {"OnCharacterKilled", nullptr},
        {"OnUpgradeLeveledUp", nullptr},
        // The user-interface events are not looked up.
        {"StartGame", nullptr},
        {"ShowTutorial", nullptr},
        {"HideMenu", nullptr},
        // Exact, case-sensitive names only.
        {"onLevelCompleted", nullptr},
        {"ONLEVELCOMPLETED", nullptr},
        {"OnLevelCompleted ", nullptr},
        {" OnLevelCompleted", nullptr},
        {"OnLevel", nullptr},
        {"GameAction.OnLevelCompleted", nullptr},
        {"", nullptr},
    };
    // The quotes in the message make a leading or trailing space visible when one of those cases
    // fails.
    for (const Case& c : cases) EXPECT_EQ(GameAction::FindEvent(c.name), c.expected) << "'" << c.name << "'";
}

// Subscribes through the pointer found by name and raises through the member itself, then removes
// the listener through a second lookup. This works only if both ways lead to one list.
TEST_F(GameActionTest, AnEventFoundByNameIsTheSameList) {
    Listener listener{"listener"};
    phx::Event<>* found = GameAction::FindEvent("OnDoorsDestroyed");
    ASSERT_NE(found, nullptr);
    found->Subscribe(&listener, &Listener::Hear);
    GameAction::OnDoorsDestroyed.Raise();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"listener"}));
    GameAction::FindEvent("OnDoorsDestroyed")->Unsubscribe(&listener, &Listener::Hear);
    EXPECT_FALSE(GameAction::OnDoorsDestroyed.HasSubscribers());
}
