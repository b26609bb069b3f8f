// The levels' interface template as a player meets it: every button is named as the player reads
// it and takes a press at its middle, on the reference screen and on other shapes; the upper third
// of the screen, where a bare tap lands, presses no button; the upgrade buttons show what the
// upgrades asset sells; the texts read as the game says them.

#include "game/progress/UI_Upgrade.h"
#include "game/ui/UI_MainMenu.h"
#include "game/ui/UI_Tutorial.h"
#include "platform/render/render.h"
#include "support/interface_fixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace phx;

namespace {

class InterfaceFileTest : public test::InterfaceFixture {
protected:
    void SetUp() override {
        BuildLevelWithInterface();
        engine.StepFrames(1);
    }
    ~InterfaceFileTest() override { Screen::SetSize(1080, 1920); }
    // The screen the game runs on; the canvases fit themselves to its shape in the next frame.
    void UseScreen(Vec2 screen) {
        Screen::SetSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        input().SetScreenSize(screen);
        engine.StepFrames(1);
    }
    const GameObject* Find(std::string_view path) {
        const GameObject* at = &engine.FindFirst<UI_MainMenu>()->gameObject();
        while (at->parent()) at = at->parent();  // the level start, the template's root
        std::size_t i = 0;
        while (at && i < path.size()) {
            std::size_t j = path.find('/', i);
            if (j == std::string_view::npos) j = path.size();
            const std::string_view name = path.substr(i, j - i);
            const GameObject* next = nullptr;
            for (std::size_t c = 0; c < at->childCount() && !next; ++c)
                if (at->child(c)->name() == name) next = at->child(c);
            at = next;
            i = j + 1;
        }
        return at;
    }
};

const Vec2 kScreens[] = {{1080.0f, 1920.0f}, {1080.0f, 2340.0f}, {1536.0f, 2048.0f}, {720.0f, 1280.0f}};
const char* const kButtons[] = {"Tap To Play", "Crowd Size", "Level Prize"};

}  // namespace

TEST_F(InterfaceFileTest, EveryButtonTakesAPressAtItsMiddleAndTheUpperThirdPressesNone) {
    for (Vec2 screen : kScreens) {
        UseScreen(screen);
        const std::string at = std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
        for (const char* name : kButtons) {
            const Button* button = UiLayout::FindShownButton(engine, name);
            ASSERT_NE(button, nullptr) << name;
            const UiRect rect = UiLayout::ScreenRect(button->gameObject(), screen);
            EXPECT_GE(rect.min.x, 0.0f) << at << " " << name;
            EXPECT_GE(rect.min.y, screen.y / 3.0f) << at << " " << name;
            EXPECT_LE(rect.max.x, screen.x) << at << " " << name;
            EXPECT_LE(rect.max.y, screen.y) << at << " " << name;
            EXPECT_EQ(UiLayout::HitTest(engine, rect.center(), screen).button, button) << at << " " << name;
        }
        int pressing = 0;
        Vec2 first{-1.0f};
        for (float y = 0.0f; y < screen.y / 3.0f; y += screen.y / 60.0f)
            for (float x = 0.0f; x < screen.x; x += screen.x / 20.0f)
                if (UiLayout::HitTest(engine, Vec2(x, y), screen).button && pressing++ == 0) first = Vec2(x, y);
        EXPECT_EQ(pressing, 0) << at << ": a bare tap at " << first.x << "," << first.y << " presses a button";
    }
}

TEST_F(InterfaceFileTest, TheUpgradeButtonsSitSideBySideInTheAssetsOrderShowingItsUpgrades) {
    const GameUpgrades& asset = Upgrades();
    const GameObject* row = Find("Main Menu/Upgrades");
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->childCount(), asset.upgrades.size());
    const Vec2 screen{1080.0f, 1920.0f};
    const UiRect rowRect = UiLayout::ScreenRect(*row, screen);
    float right = rowRect.min.x;
    for (std::size_t i = 0; i < asset.upgrades.size(); ++i) {
        const Upgrade& upgrade = *asset.upgrades[i];
        const GameObject& button = *row->child(i);
        const UI_Upgrade* ui = button.GetComponent<UI_Upgrade>();
        ASSERT_TRUE(ui && ui->upgrade) << upgrade.id;
        EXPECT_EQ(ui->upgrade->id, upgrade.id);
        EXPECT_EQ(ui->upgradeNameText->text, upgrade.title);
        EXPECT_EQ(ui->priceText->text, std::to_string(static_cast<int>(upgrade.price.Calculate(0))));
        EXPECT_EQ(ui->upgradeLevelText->text, "1");
        EXPECT_EQ(&ui->upgradeButton->gameObject(), &button) << "the button that buys it is the copy itself";
        const UiRect r = UiLayout::ScreenRect(button, screen);
        EXPECT_GE(r.min.x, right) << upgrade.id << " overlaps the one before it";
        EXPECT_GE(r.min.y, rowRect.min.y) << upgrade.id;
        EXPECT_LE(r.max.y, rowRect.max.y) << upgrade.id;
        right = r.max.x;
    }
    EXPECT_LE(right, rowRect.max.x);
    EXPECT_GE(UiLayout::ScreenRect(*row, screen).min.y,
              UiLayout::ScreenRect(*Find("Main Menu/Tap To Play"), screen).max.y)
        << "the upgrades lie below the prompt";
}

TEST_F(InterfaceFileTest, TheOverlaysReadAsTheGameSaysThem) {
    struct Case {
        const char* path;
        const char* text;
    };
    const Case cases[] = {
        {"HUD/Level Panel/Level Caption/Text", "LEVEL"},
        {"Main Menu/Logo/Text", "PHALANX"},
        {"Main Menu/Tap To Play/Label", "TAP TO PLAY"},
        {"Tutorial/Hint/Text", "DRAG LEFT AND RIGHT\nTO STEER YOUR CROWD"},
        {"Tutorial/Tap/Text", "TAP TO START"},
    };
    for (const Case& c : cases) {
        const GameObject* o = Find(c.path);
        ASSERT_NE(o, nullptr) << c.path;
        const Text* t = o->GetComponent<Text>();
        ASSERT_NE(t, nullptr) << c.path;
        EXPECT_EQ(t->text, c.text) << c.path;
        EXPECT_FALSE(t->raycastTarget) << c.path << " would swallow presses";
    }
    // Only the main menu is up at first: the tutorial waits for the start, the game menu for play.
    EXPECT_TRUE(Find("Main Menu")->GetComponent<Canvas>()->IsShown());
    EXPECT_FALSE(Find("Tutorial")->GetComponent<Canvas>()->IsShown());
    EXPECT_FALSE(Find("Game Menu")->GetComponent<Canvas>()->IsShown());
}
