// The main menu's upgrade buttons, one copy of the button template per upgrade of an asset: named
// after the upgrade's title, laid across the row from its left edge to its right edge, each showing
// and buying its own upgrade.

#include "game/combat/Character.h"
#include "game/progress/Currency.h"
#include "game/progress/GameUpgrades.h"
#include "game/progress/UI_Upgrade.h"
#include "game/progress/UpgradeButtons.h"
#include "platform/ui/ui.h"
#include "support/level_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace phx;

namespace {

// Fills a row object from an upgrade asset made in memory, runs a frame and checks the buttons
// that appear as the row's children. Row builds the canvas and the row, Make builds the upgrades,
// and the tests then read each child's UI_Upgrade, its screen rectangle and the player's currency.
// Children are matched to upgrades by index, so the order of the asset carries through every
// check. The name rule is tested alone, without an engine.
class UpgradeButtonsTest : public test::LevelFixture {
protected:
    // A row 900 wide on a canvas at the reference resolution, filled from `asset`.
    GameObject& Row(const GameUpgrades& asset) {
        GameObject* row = nullptr;
        engine.Build([&] {
            GameObject& canvas = engine.CreateObject("Canvas");
            canvas.AddComponent<Canvas>();
            canvas.AddComponent<CanvasScaler>();
            row = &engine.CreateObject("Row", &canvas);
            row->AddComponent<RectLayout>().Place({0.5f, 1.0f}, {0.0f, -110.0f}, {900.0f, 300.0f});
            auto& buttons = row->AddComponent<UpgradeButtons>();
            // Stores the address, not a copy, so the asset has to live for as long as the row
            // reads it.
            buttons.upgrades = &asset;
            buttons.buttonTemplate = Content::LoadTemplate("templates/upgrade-button");
        });
        return *row;
    }
    static std::shared_ptr<const Upgrade> Make(std::string id, std::string title, float price) {
        auto u = std::make_shared<Upgrade>();
        u->id = std::move(id);
        u->title = std::move(title);
        // The price is the given base plus 10 per level, so an upgrade at 40 costs 50 once its
        // level is 1.
        u->price = IncrementableVariable{price, 10.0f, {}};
        return u;
    }
};

}  // namespace

TEST(UpgradeButtonsName, IsTheTitleAsAPlayerReadsIt) {
    struct Case {
        const char* title;
        const char* name;
    };
    // Line breaks and runs of spaces both become one space, the ends are trimmed and each word
    // keeps only its first letter large. An empty title stays empty here; falling back to the id
    // happens when the button is named.
    const Case cases[] = {
        {"CROWD\nSIZE", "Crowd Size"},
        {"LEVEL\nPRIZE", "Level Prize"},
        {"  more   coins \n", "More Coins"},
        {"x2", "X2"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(UpgradeButtons::ButtonName(c.title), c.name) << c.title;
}

TEST_F(UpgradeButtonsTest, OneButtonPerUpgradeAcrossTheRowInTheAssetsOrder) {
    const Vec2 screen{1080.0f, 1920.0f};
    for (std::size_t n = 0; n <= 3; ++n) {
        GameUpgrades asset;
        // The third title is empty, so only the round with three buttons reaches the fallback,
        // where the last one is named "u2".
        const char* titles[] = {"CROWD\nSIZE", "LEVEL\nPRIZE", ""};
        for (std::size_t i = 0; i < n; ++i) asset.upgrades.push_back(Make("u" + std::to_string(i), titles[i], 10.0f));
        GameObject& row = Row(asset);
        engine.StepFrames(1);
        ASSERT_EQ(row.childCount(), n);
        if (n == 0) continue;
        const UiRect rowRect = UiLayout::ScreenRect(row, screen);
        std::vector<UiRect> rects;
        for (std::size_t i = 0; i < n; ++i) {
            const GameObject& b = *row.child(i);
            const UI_Upgrade* ui = b.GetComponent<UI_Upgrade>();
            ASSERT_TRUE(ui && ui->upgrade) << n << " " << i;
            // Compares shared pointers: the copy must hold the very same Upgrade, not an equal
            // one.
            EXPECT_EQ(ui->upgrade, asset.upgrades[i]);
            EXPECT_EQ(ui->upgradeNameText->text, asset.upgrades[i]->title);
            const std::string name = UpgradeButtons::ButtonName(asset.upgrades[i]->title);
            EXPECT_EQ(b.name(), name.empty() ? asset.upgrades[i]->id : name) << "a title without words gives the id";
            rects.push_back(UiLayout::ScreenRect(b, screen));
            EXPECT_FLOAT_EQ(rects.back().center().y, rowRect.center().y);
        }
        // One button cannot touch both edges of the row, so it sits in the middle.
        if (n == 1) {
            EXPECT_FLOAT_EQ(rects[0].center().x, rowRect.center().x);
            continue;
        }
        EXPECT_FLOAT_EQ(rects.front().min.x, rowRect.min.x);
        EXPECT_FLOAT_EQ(rects.back().max.x, rowRect.max.x);
        // Centres are equally spaced. With two buttons the only gap is compared with itself, so
        // three are needed for this to tell anything.
        for (std::size_t i = 1; i < n; ++i)
            EXPECT_NEAR(rects[i].center().x - rects[i - 1].center().x, rects[1].center().x - rects[0].center().x,
                        1e-3f);
        engine.Destroy(*row.parent());
        engine.StepFrames(1);
    }
}

TEST_F(UpgradeButtonsTest, EachCopyBuysItsOwnUpgrade) {
    GameUpgrades asset;
    asset.upgrades = {Make("cheap", "CHEAP", 10.0f), Make("dear", "DEAR", 40.0f)};
    GameObject& row = Row(asset);
    engine.StepFrames(1);
    const int money = Currency::Money();
    // The starting balance is not set here, and it must cover the price of 40 or the press below
    // would buy nothing.
    ASSERT_GE(money, 40);
    row.child(1)->GetComponent<Button>()->Press();
    EXPECT_EQ(Currency::Money(), money - 40);
    PlayerData& record = UserPreferences::instance()->playerData;
    EXPECT_EQ(record.upgradable.GetLevel("dear"), 1);
    EXPECT_EQ(record.upgradable.GetLevel("cheap"), 0);
    // 40 + 10 x 1: the button shows the price of the next level straight after buying.
    EXPECT_EQ(row.child(1)->GetComponent<UI_Upgrade>()->priceText->text, "50");
}
