// The result panels' template files as a player meets them: the panel covers the game so no press
// reaches it, its one button is named as the player reads it and takes a press at its middle on
// every screen shape, the button and the back key both end the panel, and the completed panel shows
// the coins won.

#include "game/ui/BackActionListener.h"
#include "game/ui/BackManager.h"
#include "game/ui/UI_CompletedPanel.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <string>

using namespace phx;

TEST(PanelFiles, ThePanelsTakeTheirButtonAndTheBackKeyAndLetNothingThrough) {
    struct Case {
        const char* file;
        const char* button;
        const char* title;
        bool coins;
    };
    const Case cases[] = {
        {"templates/panel-completed", "Next", "LEVEL COMPLETED", true},
        {"templates/panel-failed", "Retry", "LEVEL FAILED", false},
    };
    const Vec2 screens[] = {{1080.0f, 1920.0f}, {1170.0f, 2532.0f}, {1536.0f, 2048.0f}};
    BackManager::ResetForNextEngine();
    for (const Case& c : cases)
        for (Vec2 screen : screens) {
            Screen::SetSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
            Engine engine;
            GameObject& root = engine.Instantiate(Content::LoadTemplate(c.file));
            UI_CompletedPanel* panel = root.GetComponent<UI_CompletedPanel>();
            ASSERT_NE(panel, nullptr) << c.file;
            int pressed = 0;
            panel->Initialize([&] { ++pressed; }, 7);
            ASSERT_EQ(static_cast<bool>(panel->coinsText), c.coins) << c.file;
            if (c.coins) {
                EXPECT_EQ(panel->coinsText->text, "7");
            }

            const Button* button = UiLayout::FindShownButton(engine, c.button);
            ASSERT_NE(button, nullptr) << c.file;
            const UiRect rect = UiLayout::ScreenRect(button->gameObject(), screen);
            EXPECT_GE(rect.min.x, 0.0f) << c.file;
            EXPECT_LE(rect.max.x, screen.x) << c.file;
            EXPECT_EQ(UiLayout::HitTest(engine, rect.center(), screen).button, button) << c.file;
            // Beside the window the shade takes the press: the game beneath never sees it.
            const UiLayout::Hit corner = UiLayout::HitTest(engine, Vec2(2.0f, 2.0f), screen);
            EXPECT_NE(corner.target, nullptr) << c.file;
            EXPECT_EQ(corner.button, nullptr) << c.file;
            bool titled = false;
            for (const Text* t : engine.FindAll<Text>()) titled = titled || t->text == c.title;
            EXPECT_TRUE(titled) << c.file << " says " << c.title;

            UiLayout::FindShownButton(engine, c.button)->Press();
            EXPECT_EQ(pressed, 1) << c.file;
            root.GetComponent<BackActionListener>()->OnBackAction();
            EXPECT_EQ(pressed, 2) << c.file << ": back does what the button does";
            BackManager::ResetForNextEngine();
        }
    Screen::SetSize(1080, 1920);
}
