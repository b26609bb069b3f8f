// The HUD panels on the level's overlays: level number, progress bar, coins and soldier count.

#include "game/combat/Health.h"
#include "game/progress/Currency.h"
#include "game/ui/UI_CoinsCounter.h"
#include "game/ui/UI_LevelPanel.h"
#include "game/ui/UI_ProgressPanel.h"
#include "game/ui/UI_SolidersCount.h"
#include "support/interface_fixture.h"

#include <gtest/gtest.h>

using namespace phx;

namespace {

// Its readers search the engine for their panel on each call, so a test must build the level
// before using any of them.
class HudTest : public test::InterfaceFixture {
protected:
    // A T must exist in the built level, because the result is a reference taken straight from the
    // found pointer.
    template <class T>
    T& Panel() {
        T* p = engine.FindFirst<T>();
        EXPECT_NE(p, nullptr);
        return *p;
    }
    std::string LevelText() { return Panel<UI_LevelPanel>().levelText->text; }
    std::string CoinsText() { return Panel<UI_CoinsCounter>().amountText->text; }
    float Fill() { return Panel<UI_ProgressPanel>().progressImage->fillAmount; }
    // Two taps are needed: the first starts the level and brings up the tutorial, the second
    // dismisses it and sets the crowd moving. A failed ASSERT leaves only this helper, not the
    // test that called it.
    void StartRunning() {
        ASSERT_TRUE(Tap("Tap To Play"));
        TapAt(Vec2(540.0f, 150.0f));
    }
};

}  // namespace

TEST_F(HudTest, TheLevelNumberShowsFromTheMainMenuOn) {
    // Set before the level is built, so that the build already sees it. The label counts from one:
    // id 2 reads "3".
    UserPreferences::instance()->playerData.levelId = 2;
    BuildLevelWithInterface();
    engine.StepFrames(1);
    EXPECT_NE(UiLayout::FindShownButton(engine, "Tap To Play"), nullptr) << "still on the main menu";
    EXPECT_EQ(LevelText(), "3");
    StartRunning();
    EXPECT_EQ(LevelText(), "3");
}

TEST_F(HudTest, ProgressAndCoinsFollowTheGame) {
    BuildLevelWithInterface(test::LevelOptions{.length = 60.0f});
    engine.StepFrames(1);
    EXPECT_FLOAT_EQ(Fill(), 0.0f);
    EXPECT_EQ(CoinsText(), std::to_string(Currency::Money())) << "the balance before any change";
    StartRunning();
    float last = Fill();
    // The bar must grow in each of the four seconds and stay within 0.02 of the crowd's own
    // progress.
    for (int second = 0; second < 4; ++second) {
        engine.StepSeconds(1.0);
        EXPECT_GT(Fill(), last);
        last = Fill();
        EXPECT_NEAR(Fill(), crowd->OnTrackProgress(), 0.02f);
    }
    // No frame is stepped between a change of the balance and the reading, so the change itself
    // has to refresh the label.
    Currency::Add(30);
    EXPECT_EQ(CoinsText(), std::to_string(Currency::Money()));
    // Spending the whole balance gives "0" whatever the player started with.
    Currency::Buy(Currency::Money());
    EXPECT_EQ(CoinsText(), "0");

    // Values outside 0..1 are held to the bar's ends.
    GameAction::UIActions::OnProgressChanged.Raise(1.5f);
    // One end is reached through the event and the other by a direct call on the panel: 1.5
    // becomes 1 and -0.2 becomes 0.
    EXPECT_FLOAT_EQ(Fill(), 1.0f);
    Panel<UI_ProgressPanel>().UpdateProgress(-0.2f);
    EXPECT_FLOAT_EQ(Fill(), 0.0f);
}

TEST_F(HudTest, TwentySpawnedAndThreeKilledShowSeventeen) {
    BuildLevelWithInterface(test::LevelOptions{.startingAmount = 20});
    Squad(4, 30.0f);  // Red ones count for nothing here
    engine.StepFrames(2);
    UI_SolidersCount& count = Panel<UI_SolidersCount>();
    GroupOpacity& group = *count.gameObject().GetComponent<GroupOpacity>();
    EXPECT_EQ(count.Amount(), 20);
    EXPECT_EQ(count.amountText->text, "20");
    EXPECT_FLOAT_EQ(group.alpha, 0.0f) << "counted while invisible";
    // Three different indices are killed before the next frame, so the label goes from 20 to 17 in
    // one step.
    for (int i = 0; i < 3; ++i) spawner->SpawnedCharacters()[static_cast<std::size_t>(i)]->GetHealth()->Kill();
    engine.StepFrames(1);
    EXPECT_EQ(count.amountText->text, "17");

    StartRunning();
    // The extra 0.05 s carries the clock past the end of the fade, where the opacity is exactly 1.
    engine.StepSeconds(UI_SolidersCount::kFadeSeconds + 0.05);
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);

    // Switched off it hears nothing; back on, it goes on from where it was.
    count.gameObject().SetActive(false);
    spawner->SpawnedCharacters()[0]->GetHealth()->Kill();
    engine.StepFrames(1);
    count.gameObject().SetActive(true);
    // The kill made while the panel was off is not made up for afterwards.
    EXPECT_EQ(count.Amount(), 17);
    spawner->SpawnedCharacters()[0]->GetHealth()->Kill();
    engine.StepFrames(1);
    // The test has now killed five of the 20, but the panel heard only four of them: 20 - 3 - 1 =
    // 16.
    EXPECT_EQ(count.Amount(), 16);
}
