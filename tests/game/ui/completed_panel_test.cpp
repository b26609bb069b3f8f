// Result panels: made from their templates at the scene's root, coins text, button callbacks.

#include "game/ui/InterfaceFactory.h"
#include "game/ui/UI_CompletedPanel.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

namespace {

// A panel template: root "Panel" with the panel component, a child "Coins" with the authored text.
phx::Template PanelTemplate(const char* name, bool withCoins) {
    // The builder runs later, each time a panel is made, so it captures withCoins by value.
    return phx::Template{name, [withCoins](phx::Engine& e, phx::GameObject* parent) -> phx::GameObject& {
                             phx::GameObject& root = e.CreateObject("Panel", parent);
                             // An offset other than zero, so a test can tell that the factory
                             // keeps the template's placement.
                             root.SetLocalPosition({0.0f, 2.0f, 0.0f});
                             auto& panel = root.AddComponent<UI_CompletedPanel>();
                             if (withCoins) {
                                 phx::GameObject& coins = e.CreateObject("Coins", &root);
                                 auto& text = coins.AddComponent<phx::Text>();
                                 // A marker text: if it is still there, the factory did not write
                                 // a coin count.
                                 text.text = "authored";
                                 panel.coinsText = phx::Ref<phx::Text>(&text);
                             }
                             return root;
                         }};
}

// Gives the factory one template with a coins text and one without, as a failed level has no coins
// to show. Callbacks add to calls, so a test can tell how often a press got through.
class ResultPanelTest : public ::testing::Test {
protected:
    ResultPanelTest() {
        factory.levelCompletedTemplate = PanelTemplate("completed", true);
        factory.levelFailedTemplate = PanelTemplate("failed", false);
    }
    phx::Engine engine;
    InterfaceFactory factory;
    int calls = 0;
};

}  // namespace

TEST_F(ResultPanelTest, CompletedPanelShowsTheCoinsAndRunsTheCallbackEachPress) {
    // Zero is a real amount and must appear as "0"; only a negative count leaves the text alone.
    const int coins[] = {200, 0};
    for (int c : coins) {
        UI_CompletedPanel* panel = factory.CreateLevelCompleted([this] { ++calls; }, c);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->gameObject().parent(), nullptr);  // at the scene's root
        EXPECT_EQ(panel->gameObject().position(), phx::Vec3(0.0f, 2.0f, 0.0f));  // the template's placement
        EXPECT_EQ(panel->coinsText->text, std::to_string(c));
    }
    UI_CompletedPanel* negative = factory.CreateLevelCompleted([] {}, -1);
    EXPECT_EQ(negative->coinsText->text, "authored");

    // The panels above share the counter, so it starts again from zero for the presses below.
    calls = 0;
    UI_CompletedPanel* panel = factory.CreateLevelCompleted([this] { ++calls; }, 5);
    panel->OnButtonPressed();
    // The callback is kept after it has run, so a second press runs it again.
    panel->OnButtonPressed();
    EXPECT_EQ(calls, 2);
}

TEST_F(ResultPanelTest, FailedPanelKeepsItsTextAndAnUnsetCallbackDoesNothing) {
    UI_CompletedPanel* failed = factory.CreateLevelFailed([this] { ++calls; });
    ASSERT_NE(failed, nullptr);
    failed->OnButtonPressed();
    EXPECT_EQ(calls, 1);

    // Made without the factory, so nothing has given it a callback.
    UI_CompletedPanel& bare = engine.CreateObject("bare").AddComponent<UI_CompletedPanel>();
    bare.OnButtonPressed();  // no callback: nothing happens
    EXPECT_EQ(calls, 1);
}

TEST_F(ResultPanelTest, ThePanelButtonIsWiredToThePanel) {
    UI_CompletedPanel* panel = factory.CreateLevelCompleted([this] { ++calls; }, 1);
    // The test template has no button, so one is added here and wired to the panel.
    auto& button = panel->gameObject().AddComponent<phx::Button>();
    button.onClick.AddCall(panel->gameObject().ref(), "UI_CompletedPanel", "OnButtonPressed");
    std::string errors;
    // Resolve looks up the type and method given as strings and reports a wrong name in errors.
    // The assertion stops the test before it presses an unwired button.
    ASSERT_TRUE(button.onClick.Resolve(errors)) << errors;
    EXPECT_TRUE(button.Press());
    EXPECT_EQ(calls, 1);
}

TEST_F(ResultPanelTest, MissingTemplatesGiveNoPanelAndAnError) {
    // Must exist before the call, or the error would be logged with nobody capturing it.
    phx::log::LogCapture log;
    InterfaceFactory empty;
    EXPECT_EQ(empty.CreateLevelFailed([] {}), nullptr);
    EXPECT_TRUE(log.Contains(phx::log::Level::Error, "levelFailedTemplate is not set"));
}

TEST_F(ResultPanelTest, APanelSaysWhenItShows) {
    // Subscribes for exactly as long as it lives. The destructor also runs when an assertion
    // returns early, so the static event is not left with a pointer to a dead local.
    struct Watcher {
        int shown = 0;
        Watcher() { UI_CompletedPanel::OnShown.Subscribe(this, &Watcher::Shown); }
        ~Watcher() { UI_CompletedPanel::OnShown.Unsubscribe(this, &Watcher::Shown); }
        void Shown() { ++shown; }
    } watcher;
    UI_CompletedPanel* panel = factory.CreateLevelFailed([] {});
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(watcher.shown, 1);  // at once, as the copy is made
    // Hiding raises nothing. Showing the same panel again does, so the event counts showings and
    // not panels.
    panel->gameObject().SetActive(false);
    EXPECT_EQ(watcher.shown, 1);
    panel->gameObject().SetActive(true);
    EXPECT_EQ(watcher.shown, 2);
}
