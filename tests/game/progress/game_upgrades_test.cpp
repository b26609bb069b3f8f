// The game's upgrades: bought from the main menu's buttons, and felt in play.

#include "game/combat/Health.h"
#include "game/progress/Currency.h"
#include "game/progress/GameUpgrades.h"
#include "game/progress/UI_Upgrade.h"
#include "game/ui/UI_CompletedPanel.h"
#include "support/interface_fixture.h"

#include <gtest/gtest.h>

using namespace phx;

namespace {

// Drives upgrades from both ends: presses on the main-menu buttons that spend coins, and levels
// that start or pay out according to what is owned. The tests share one saved record, reached
// through UserPreferences::instance(), so setting a level there has the same effect as having
// bought it. A level is built first and then stepped by at least one frame before crowd sizes,
// labels or balances are read.
class GameUpgradesTest : public test::InterfaceFixture {
protected:
    // Matches on the upgrade's id and skips buttons that have no upgrade set. With no match it
    // records a failure and hands back the first button, because a reference has to be returned;
    // the test carries on but is already failed.
    UI_Upgrade& Button(const char* id) {
        for (UI_Upgrade* u : engine.FindAll<UI_Upgrade>())
            if (u->upgrade && u->upgrade->id == id) return *u;
        ADD_FAILURE() << "no button for " << id;
        return *engine.FindFirst<UI_Upgrade>();
    }
    PlayerData& record() { return UserPreferences::instance()->playerData; }
};

}  // namespace

TEST_F(GameUpgradesTest, TheAssetHasTheStartingSizeAndThePrize) {
    const GameUpgrades& asset = Upgrades();
    ASSERT_NE(asset.Find(GameUpgrades::kStartingSize), nullptr);
    ASSERT_NE(asset.Find(GameUpgrades::kPrize), nullptr);
    EXPECT_EQ(asset.Find("speed"), nullptr);
    // An id the asset does not know is worth 0 and is no error.
    EXPECT_EQ(asset.SavedValue("speed"), 0);
    // A new save's coins buy the first starting-size level.
    EXPECT_LE(asset.Find(GameUpgrades::kStartingSize)->price.Calculate(0), static_cast<float>(Currency::Money()));
    // Reading a worth adds nothing to the save record.
    const std::size_t entries = record().upgradable.upgradables.size();
    // The entry count is compared because UpgradableSaver::GetLevel appends a level 0 entry for an
    // id it has not seen, which SavedValue must not do.
    EXPECT_EQ(asset.SavedValue(GameUpgrades::kPrize), 0);
    EXPECT_EQ(record().upgradable.upgradables.size(), entries);
}

TEST_F(GameUpgradesTest, TheMainMenuSellsTheStartingSizeForTheSavedCoins) {
    BuildLevelWithInterface();
    engine.StepFrames(1);
    ASSERT_EQ(Currency::Money(), 50);
    UI_Upgrade& size = Button(GameUpgrades::kStartingSize);
    UI_Upgrade& prize = Button(GameUpgrades::kPrize);
    EXPECT_EQ(size.priceText->text, "50");
    EXPECT_EQ(size.upgradeLevelText->text, "1");
    EXPECT_TRUE(size.upgradeButton->IsInteractable());
    EXPECT_FALSE(prize.upgradeButton->IsInteractable());
    // A press on the prize button is taken but buys nothing.
    ASSERT_TRUE(Tap("Level Prize"));
    EXPECT_EQ(Currency::Money(), 50);

    EXPECT_EQ(crowd->WarriorsAmount(), 4);
    ASSERT_TRUE(Tap("Crowd Size"));
    EXPECT_EQ(Currency::Money(), 0);
    engine.StepFrames(1);
    EXPECT_EQ(crowd->WarriorsAmount(), 7) << "the crowd waiting at the start grows at once";
    EXPECT_EQ(record().upgradable.GetLevel(GameUpgrades::kStartingSize), 1);
    // Read back from disk: the purchase saves by itself, although Currency::Buy alone does not.
    EXPECT_EQ(
        UserPreferences::ReadSaveFile(dir.File("userPreferences.dat")).upgradable.GetLevel(GameUpgrades::kStartingSize),
        1);
    EXPECT_EQ(size.upgradeLevelText->text, "2");
    EXPECT_EQ(size.priceText->text, "125");
    EXPECT_FALSE(size.upgradeButton->IsInteractable());
    // Level 1 is worth 3 soldiers, which is the step from 4 to 7 above.
    EXPECT_EQ(Upgrades().SavedValue(GameUpgrades::kStartingSize), 3);

    // Once the crowd is on its way a purchase waits for the next level.
    Currency::Add(125);
    // The coins just added are exactly the price of level 2. The first tap leaves the menu and the
    // second sets the crowd moving.
    ASSERT_TRUE(Tap("Tap To Play"));
    TapAt(Vec2(540.0f, 150.0f));
    ASSERT_TRUE(crowd->isFollowing);
    size.Upgrade();
    engine.StepFrames(1);
    EXPECT_EQ(record().upgradable.GetLevel(GameUpgrades::kStartingSize), 2);
    EXPECT_EQ(crowd->WarriorsAmount(), 7);
}

TEST_F(GameUpgradesTest, ABoughtStartingSizeStartsTheLevelWithMoreSoldiers) {
    struct Case {
        int bought;
        bool withAsset;
        int soldiers;
    };
    // Each level adds 3 soldiers to the 4 of the level: 4 + 2 * 3 = 10. Without the asset the two
    // bought levels count for nothing.
    const Case cases[] = {{0, true, 4}, {1, true, 7}, {2, true, 10}, {2, false, 4}};
    RegisterSceneBuilder("empty for upgrades", [](Engine&, Scene&) {});
    for (const Case& c : cases) {
        record().upgradable.SetLevel(GameUpgrades::kStartingSize, c.bought);
        // Loading the empty scene clears away the previous case's level, so its crowd is not mixed
        // with the next one.
        engine.LoadSceneNow("empty for upgrades");
        BuildLevel(test::LevelOptions{.startingAmount = 4});
        crowd->upgrades = c.withAsset ? &Upgrades() : nullptr;
        engine.StepFrames(1);
        EXPECT_EQ(crowd->WarriorsAmount(), c.soldiers) << c.bought << (c.withAsset ? "" : " without the asset");
    }
}

TEST_F(GameUpgradesTest, ABoughtPrizePaysMoreAndThePanelSaysSo) {
    record().upgradable.SetLevel(GameUpgrades::kPrize, 2);
    BuildLevelWithInterface(test::LevelOptions{.startingAmount = 1});
    CharactersSpawner& squad = Squad(1, 20.0f);
    engine.StepFrames(1);
    const int before = Currency::Money();
    ASSERT_TRUE(Tap("Tap To Play"));
    TapAt(Vec2(540.0f, 150.0f));
    GameAction::OnDoorsDestroyed.Raise();
    // The squad has a single enemy, so this one kill wins the fight.
    squad.SpawnedCharacters()[0]->GetHealth()->Kill();
    engine.StepSeconds(GameController::kPrizeDelaySeconds + 0.2);
    EXPECT_EQ(Currency::Money(), before + 300);
    const UI_CompletedPanel* panel = engine.FindFirst<UI_CompletedPanel>();
    ASSERT_NE(panel, nullptr);
    engine.StepSeconds(panel->countUpSeconds);  // the coins count up to the prize
    EXPECT_EQ(panel->coinsText->text, "300");
}
