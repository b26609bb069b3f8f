// Upgrade rules and the upgrade button: showing, buying, refreshing every button.

#include "game/flow/GameAction.h"
#include "game/progress/Currency.h"
#include "game/progress/IncrementableVariable.h"
#include "game/progress/UI_Upgrade.h"
#include "game/progress/Upgrade.h"
#include "platform/ui/ui.h"
#include "support/save_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// The card's line under its title: the next level's gain with the upgrade's unit, nothing without one.
TEST(Upgrade, TheCardSaysWhatTheNextLevelGives) {
    Upgrade u;
    u.upgrade.baseValue = 0;
    // EffectText reads the step alone, so levels 0, 7 and 1000 all give the same line.
    u.upgrade.incrementValue = 3;
    u.effectUnit = "soldiers";
    EXPECT_EQ(u.EffectText(0), "+3 soldiers");
    EXPECT_EQ(u.EffectText(7), "+3 soldiers");
    EXPECT_EQ(u.EffectText(1000), "+3 soldiers");
    // A negative step brings its own sign and must not get a plus in front of it.
    u.upgrade.incrementValue = -2;
    EXPECT_EQ(u.EffectText(1), "-2 soldiers");
    u.effectUnit.clear();
    EXPECT_EQ(u.EffectText(0), "");
}

TEST(IncrementableVariable, LinearValueRoundedHalfToEven) {
    struct Case {
        float base, increment;
        std::int32_t level;
        float expected;
    };
    // The value is base + increment x level, rounded to a whole number, so 10 + 5 x 2 gives 20.
    // Only exact halves go to the even neighbour: -2.5 gives -2, while -2.6 simply goes to the
    // nearest, -3.
    const Case cases[] = {
        {10, 5, 0, 10},    {10, 5, 1, 15},  {10, 5, 2, 20},
        {0.5f, 1, 0, 0},   {0.5f, 1, 1, 2},  // 0.5 -> 0 and 1.5 -> 2: halves to even
        {2.5f, 0, 0, 2},   {3.5f, 0, 0, 4}, {-2.5f, 0, 0, -2},
        {-2.6f, 0, 0, -3}, {0, 0.4f, 4, 2},  // 1.6
    };
    for (const Case& c : cases) {
        IncrementableVariable v{c.base, c.increment, {}};
        EXPECT_EQ(v.Calculate(c.level), c.expected) << c.base << " + " << c.increment << " x " << c.level;
    }
    IncrementableVariable v{10, 5, {}};
    // The preview covers levels 0 to 4, so its last entry is 10 + 5 x 4 = 30.
    v.UpdatePreview();
    EXPECT_EQ(v.previewValues, (std::vector<float>{10, 15, 20, 25, 30}));
}

TEST(UpgradePrice, FloatToInt32TruncatesAndOutOfRangeSaturates) {
    EXPECT_EQ(UI_Upgrade::ToInt32(75.0f), 75);
    // Truncation goes towards zero, so -2.9 gives -2 and not -3.
    EXPECT_EQ(UI_Upgrade::ToInt32(-2.9f), -2);
    // A price past 32 bits stays out of reach instead of turning into the smallest number.
    EXPECT_EQ(UI_Upgrade::ToInt32(std::numeric_limits<float>::infinity()), INT32_MAX);
    EXPECT_EQ(UI_Upgrade::ToInt32(3e9f), INT32_MAX);
    EXPECT_EQ(UI_Upgrade::ToInt32(-3e9f), INT32_MIN);
    // NaN is neither above nor below the range, so neither limit fits it and it gives 0.
    EXPECT_EQ(UI_Upgrade::ToInt32(std::nanf("")), 0);
    // The lower limit is exact as a float and belongs to the range, unlike 2^31 at the upper end.
    EXPECT_EQ(UI_Upgrade::ToInt32(-2147483648.0f), INT32_MIN);
    EXPECT_EQ(UI_Upgrade::ToInt32(2147483520.0f), 2147483520);  // the largest float below 2^31
}

TEST(UpgradeAsset, StatePicturesAndTitle) {
    Upgrade u;
    // The first picture is the one for the true state, the second for false.
    u.icon = StateSprite{phx::Sprite{"on.png"}, phx::Sprite{"off.png"}};
    EXPECT_EQ(u.icon.GetState(true).path, "on.png");
    EXPECT_EQ(u.icon.GetState(false).path, "off.png");
    u.title = "more\nspeed";
    // Changes the title in place and keeps its line break.
    u.CapitalizeTitle();
    EXPECT_EQ(u.title, "MORE\nSPEED");
}

namespace {

// Makes an upgrade whose texts and picture paths follow from its id, so a test can spell out what
// it expects: "speed" gives "TITLE speed" and "ui/speed.png". The price at a level is basePrice +
// priceStep x level.
std::shared_ptr<const Upgrade> MakeUpgrade(std::string id, float basePrice, float priceStep) {
    auto u = std::make_shared<Upgrade>();
    u->id = std::move(id);
    u->title = "TITLE " + u->id;
    u->icon = StateSprite{phx::Sprite{"ui/" + u->id + ".png"}, phx::Sprite{"ui/" + u->id + "_off.png"}};
    u->upgrade = IncrementableVariable{1, 1, {}};
    u->price = IncrementableVariable{basePrice, priceStep, {}};
    return u;
}

// The widgets of one button, as the main menu's template lays them out.
struct UpgradeButton {
    UpgradeButton(phx::Engine& e, std::shared_ptr<const Upgrade> asset) {
        e.Build([&] {
            phx::GameObject& root = e.CreateObject("Upgrade " + asset->id);
            ui = &root.AddComponent<UI_Upgrade>();
            // The move empties the parameter, so it must stay below the line that reads asset->id
            // for the object's name.
            ui->upgrade = std::move(asset);
            auto text = [&](const char* name) {
                return phx::Ref<phx::Text>(&e.CreateObject(name, &root).AddComponent<phx::Text>());
            };
            ui->upgradeNameText = text("Name");
            ui->upgradeLevelText = text("Level");
            ui->priceText = text("Price");
            ui->upgradeIcon = phx::Ref<phx::Image>(&e.CreateObject("Icon", &root).AddComponent<phx::Image>());
            button = &root.AddComponent<phx::Button>();
            button->highlightedSprite = phx::Sprite{"ui/glow.png"};
            // Meant to be replaced: once shown, the button carries the upgrade's own off picture,
            // while the highlighted one above is left alone.
            button->disabledSprite = phx::Sprite{"ui/authored_off.png"};
            // The call is found by type and method name, so renaming UI_Upgrade::Upgrade means
            // changing this string too.
            button->onClick.AddCall(root.ref(), "UI_Upgrade", "Upgrade");
            ui->upgradeButton = phx::Ref<phx::Button>(button);
        });
    }
    std::string level() const { return ui->upgradeLevelText->text; }
    std::string price() const { return ui->priceText->text; }

    // Plain pointers into objects the engine holds, valid only while those objects exist.
    UI_Upgrade* ui = nullptr;
    phx::Button* button = nullptr;
};

// The engine, record(), Saved() and dir come from SaveFixture, which lets a test compare the
// record in memory with the saved one.
class UpgradeButtonTest : public phx::test::SaveFixture {};

}  // namespace

TEST_F(UpgradeButtonTest, ShowsTitleIconLevelAndPriceBeforeItsFirstFrame) {
    UpgradeButton b(engine, MakeUpgrade("speed", 50, 25));
    // Building the button alone adds no entry to the record; the first frame does, as checked at
    // the end.
    EXPECT_TRUE(record().upgradable.upgradables.empty());
    engine.StepFrames(1);
    EXPECT_EQ(b.ui->upgradeNameText->text, "TITLE speed");
    EXPECT_EQ(b.ui->upgradeIcon->sprite.path, "ui/speed.png");
    EXPECT_EQ(b.button->disabledSprite.path, "ui/speed_off.png");
    EXPECT_EQ(b.button->highlightedSprite.path, "ui/glow.png");  // the other state pictures stay
    // The button shows one more than the stored level: 0 in the record reads as 1.
    EXPECT_EQ(b.level(), "1");
    EXPECT_EQ(b.price(), "50");
    EXPECT_TRUE(b.button->interactable);  // balance 50 = price 50
    // Showing read the level of an unused id: its entry now exists with level 0.
    ASSERT_EQ(record().upgradable.upgradables.size(), 1u);
    EXPECT_EQ(record().upgradable.upgradables[0].id, "speed");
    EXPECT_EQ(record().upgradable.upgradables[0].level, 0);
}

TEST_F(UpgradeButtonTest, BuyingSpendsSavesThenAnnouncesInThatOrder) {
    UpgradeButton b(engine, MakeUpgrade("speed", 50, 25));
    engine.StepFrames(1);

    // Both callbacks write into one list, so the test checks their order relative to each other
    // and not just that each ran.
    std::vector<std::string> order;
    std::function<void(std::int32_t)> onMoney = [&](std::int32_t money) {
        // Whether the file exists at this moment tells if the money event came before the save.
        order.push_back("money " + std::to_string(money) +
                        (phx::Storage::FileExists(dir.File("userPreferences.dat")) ? " saved" : " unsaved"));
    };
    std::function<void(std::string)> onLevel = [&](std::string id) {
        // Reads the saved record inside the callback, so the new level must already be saved when
        // the announcement goes out.
        order.push_back("level " + id + " saved level " + std::to_string(Saved().upgradable.GetLevel(id)));
    };
    // The events are static and are given the addresses of local functions, so both must be
    // unsubscribed, by the same addresses, before the test returns.
    Currency::OnMoneyChanged.SubscribeCallable(&onMoney);
    GameAction::OnUpgradeLeveledUp.SubscribeCallable(&onLevel);
    EXPECT_TRUE(b.button->Press());
    Currency::OnMoneyChanged.UnsubscribeCallable(&onMoney);
    GameAction::OnUpgradeLeveledUp.UnsubscribeCallable(&onLevel);

    EXPECT_EQ(order, (std::vector<std::string>{"money 0 unsaved", "level speed saved level 1"}));
    EXPECT_EQ(Currency::Money(), 0);
    EXPECT_EQ(Saved().Coins, 0);
    EXPECT_EQ(b.level(), "2");
    // 50 + 25 x 1 = 75, which the empty balance cannot pay, so the button goes off.
    EXPECT_EQ(b.price(), "75");
    EXPECT_FALSE(b.button->interactable);
}

TEST_F(UpgradeButtonTest, OneCoinShortChangesNothing) {
    // Set before the button is built, so its first showing already compares 49 with the price of
    // 50.
    record().Coins = 49;
    UpgradeButton b(engine, MakeUpgrade("speed", 50, 25));
    engine.StepFrames(1);
    EXPECT_FALSE(b.button->interactable);

    std::vector<std::string> ids;
    std::function<void(std::string)> onLevel = [&](std::string id) { ids.push_back(id); };
    GameAction::OnUpgradeLeveledUp.SubscribeCallable(&onLevel);
    b.ui->Upgrade();  // called directly, past the disabled button
    GameAction::OnUpgradeLeveledUp.UnsubscribeCallable(&onLevel);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(Currency::Money(), 49);
    EXPECT_EQ(record().upgradable.GetLevel("speed"), 0);
    // A refused purchase must not write a save at all.
    EXPECT_FALSE(phx::Storage::FileExists(dir.File("userPreferences.dat")));
}

TEST_F(UpgradeButtonTest, BuyingOneRefreshesEveryActiveButton) {
    // From a balance of 50 every price here can be paid at first. Buying this one leaves 40,
    // enough for its next price of 20 but not for the 45 of the others.
    UpgradeButton cheap(engine, MakeUpgrade("power", 10, 10));
    UpgradeButton dear(engine, MakeUpgrade("armour", 45, 5));
    UpgradeButton hidden(engine, MakeUpgrade("luck", 45, 5));
    engine.StepFrames(1);
    ASSERT_TRUE(cheap.button->interactable);
    ASSERT_TRUE(dear.button->interactable);
    hidden.ui->gameObject().SetActive(false);  // unsubscribed: keeps what it showed

    EXPECT_TRUE(cheap.button->Press());
    EXPECT_EQ(Currency::Money(), 40);
    EXPECT_EQ(cheap.level(), "2");
    EXPECT_EQ(cheap.price(), "20");
    EXPECT_TRUE(cheap.button->interactable);
    EXPECT_FALSE(dear.button->interactable);  // 40 < 45
    EXPECT_EQ(dear.level(), "1");
    // Had it refreshed it would be off, since 40 < 45; staying on proves that an inactive button
    // gets no update.
    EXPECT_TRUE(hidden.button->interactable);
    EXPECT_EQ(Saved().upgradable.upgradables.size(), 3u);  // every shown id is written, in order of first use
}

TEST_F(UpgradeButtonTest, AFailedSaveEndsThePurchaseBeforeTheAnnouncement) {
    UpgradeButton b(engine, MakeUpgrade("speed", 10, 0));
    engine.StepFrames(1);
    std::vector<std::string> ids;
    std::function<void(std::string)> onLevel = [&](std::string id) { ids.push_back(id); };
    GameAction::OnUpgradeLeveledUp.SubscribeCallable(&onLevel);
    // The hook runs before the finished file takes its real name, so throwing here leaves no save
    // under that name.
    phx::Storage::SetBeforeRenameHookForTests(
        [](const std::string& t) { throw phx::StorageError(t + ": disk full (simulated)"); });
    EXPECT_THROW(b.ui->Upgrade(), phx::StorageError);
    // The hook is shared by the whole process and would break later saves. EXPECT_THROW catches
    // the exception, so this line is reached.
    phx::Storage::SetBeforeRenameHookForTests(nullptr);
    GameAction::OnUpgradeLeveledUp.UnsubscribeCallable(&onLevel);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(record().upgradable.GetLevel("speed"), 1);  // memory changed, the file did not
    EXPECT_FALSE(phx::Storage::FileExists(dir.File("userPreferences.dat")));
}

TEST_F(UpgradeButtonTest, ASavedLevelFarOutOfRangeNeitherMakesThePriceFreeNorPays) {
    // 50 + 75 x level: past 32 bits at a huge level, below zero at a negative one.
    for (const std::int32_t level : {INT32_MAX, -1000}) {
        SCOPED_TRACE(level);
        record().Coins = 1000;
        // Stored before the button exists, so its first showing already uses the extreme level.
        record().upgradable.SetLevel("speed", level);
        UpgradeButton b(engine, MakeUpgrade("speed", 50, 75));
        engine.StepFrames(1);
        // At INT32_MAX the price is about 1.6e11 and saturates at the largest int32, far above
        // 1000. At -1000 it works out as 50 - 75000 = -74950, and taking that off the balance
        // would add money.
        b.ui->Upgrade();
        // The rule for both levels is that the balance never grows; only the huge level must leave
        // it exactly as it was.
        EXPECT_LE(Currency::Money(), 1000);
        if (level > 0) {
            EXPECT_EQ(Currency::Money(), 1000);  // out of reach: nothing bought
        }
    }
}
