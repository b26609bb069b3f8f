// The main menu, the tutorial and the game menu, played through the real layout and pointer.

#include "game/ui/UI_GameMenu.h"
#include "game/ui/UI_MainMenu.h"
#include "game/ui/UI_Tutorial.h"
#include "platform/animation/tween.h"
#include "support/interface_fixture.h"

#include <gtest/gtest.h>

using namespace phx;

namespace {

class MenusTest : public test::InterfaceFixture {
protected:
    void SetUp() override {
        BuildLevelWithInterface();
        engine.StepFrames(1);
        mainMenu = engine.FindFirst<UI_MainMenu>();
        tutorial = engine.FindFirst<UI_Tutorial>();
        gameMenu = engine.FindFirst<UI_GameMenu>();
        ASSERT_TRUE(mainMenu && tutorial && gameMenu);
    }
    static GroupOpacity& Group(const Component& c) { return *c.gameObject().GetComponent<GroupOpacity>(); }
    static Canvas& CanvasOf(const Component& c) { return *c.gameObject().GetComponent<Canvas>(); }
    // A point of the upper third where no button lies.
    Vec2 Elsewhere() { return Vec2(input().screenSize().x * 0.5f, input().screenSize().y * 0.1f); }

    UI_MainMenu* mainMenu = nullptr;
    UI_Tutorial* tutorial = nullptr;
    UI_GameMenu* gameMenu = nullptr;
};

}  // namespace

TEST_F(MenusTest, TheStartTapLeavesTheTutorialUpAndTheNextPressDismissesItOnce) {
    EXPECT_FALSE(CanvasOf(*tutorial).enabled());
    // A press before the tutorial is shown does nothing.
    TapAt(Elsewhere());
    EXPECT_EQ(tutorialCompleted, 0);
    EXPECT_FALSE(tutorial->isActive);

    // Press and release on "Tap To Play" five frames apart: the level starts on the release.
    ASSERT_TRUE(Tap("Tap To Play", 5));
    EXPECT_TRUE(controller->levelStarted);
    EXPECT_TRUE(tutorial->isActive);
    EXPECT_TRUE(CanvasOf(*tutorial).enabled());
    engine.StepFrames(10);
    EXPECT_TRUE(tutorial->isActive) << "the tap that started the level must not dismiss the tutorial";
    EXPECT_EQ(tutorialCompleted, 0);
    EXPECT_FALSE(crowd->isFollowing);

    TapAt(Elsewhere());
    EXPECT_EQ(tutorialCompleted, 1) << "raised on the press, not when the fade ends";
    EXPECT_FALSE(tutorial->isActive);
    EXPECT_TRUE(crowd->isFollowing);
    EXPECT_TRUE(CanvasOf(*tutorial).enabled());
    engine.StepSeconds(UI_Tutorial::kFadeSeconds + 0.05);
    EXPECT_FALSE(CanvasOf(*tutorial).enabled());
    EXPECT_FLOAT_EQ(Group(*tutorial).alpha, 0.0f);
    TapAt(Elsewhere());
    EXPECT_EQ(tutorialCompleted, 1);
}

TEST_F(MenusTest, APressDuringTheFadeInFadesOutFromWhereTheOpacityIs) {
    const int tweensBefore = Tweens::ActiveCount();
    GameAction::UIActions::ShowTutorial.Raise();
    GameAction::UIActions::ShowTutorial.Raise();  // a second one while shown changes nothing
    EXPECT_EQ(Tweens::ActiveCount(), tweensBefore + 1) << "faded in once";
    engine.StepSeconds(0.2);
    const float partWay = Group(*tutorial).alpha;
    ASSERT_GT(partWay, 0.2f);
    ASSERT_LT(partWay, 0.95f);
    TapAt(Elsewhere());
    EXPECT_EQ(tutorialCompleted, 1);
    EXPECT_NEAR(Group(*tutorial).alpha, partWay, 1e-4f) << "neither jumps to shown nor to hidden";
    engine.StepFrames(1);
    EXPECT_LT(Group(*tutorial).alpha, partWay);
    engine.StepSeconds(UI_Tutorial::kFadeSeconds);
    EXPECT_FLOAT_EQ(Group(*tutorial).alpha, 0.0f);
    EXPECT_FALSE(CanvasOf(*tutorial).enabled());

    // After a dismissal a later ShowTutorial shows it again.
    GameAction::UIActions::ShowTutorial.Raise();
    EXPECT_TRUE(tutorial->isActive);
    EXPECT_TRUE(CanvasOf(*tutorial).enabled());
}

TEST_F(MenusTest, TheMainMenuTakesTapsWhileItFadesAndNoneOnceHidden) {
    GroupOpacity& group = Group(*mainMenu);
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
    GameAction::UIActions::HideMenu.Raise();
    engine.StepSeconds(0.2);
    EXPECT_GT(group.alpha, 0.0f);
    EXPECT_LT(group.alpha, 1.0f);
    EXPECT_TRUE(group.interactable);
    EXPECT_NE(UiLayout::FindShownButton(engine, "Tap To Play"), nullptr);
    engine.StepSeconds(0.25);
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
    EXPECT_FALSE(CanvasOf(*mainMenu).enabled());
    EXPECT_FALSE(group.interactable);
    EXPECT_EQ(UiLayout::FindShownButton(engine, "Tap To Play"), nullptr);
    const UiLayout::Hit hit = UiLayout::HitTest(engine, CentreOf(*mainMenu->tapToPlay), input().screenSize());
    EXPECT_EQ(hit.button, nullptr);

    // A second HideMenu replays the whole sequence from its beginning.
    GameAction::UIActions::HideMenu.Raise();
    engine.StepFrames(1);
    EXPECT_GT(group.alpha, 0.9f);
    engine.StepSeconds(0.45);
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
}

TEST_F(MenusTest, TheTapToPlayPromptBouncesBetweenItsScaleAndTheBounceScale) {
    // The tutorial's start event starts the bounce on the first frame.
    GameObject& prompt = *mainMenu->tapToPlay;
    float highest = 1.0f, lowest = 2.0f;
    for (int i = 0; i < 150; ++i) {  // 2.5 s: two round trips
        engine.StepFrames(1);
        highest = std::max(highest, prompt.localScale().x);
        if (i > 60) lowest = std::min(lowest, prompt.localScale().x);
    }
    EXPECT_NEAR(highest, UI_MainMenu::kBounceScale, 0.01f);
    EXPECT_NEAR(lowest, 1.0f, 0.01f);
    EXPECT_EQ(prompt.localScale().x, prompt.localScale().y);
    // Called again, it starts over rather than stacking a second bounce.
    mainMenu->BounceTapToPlayButton();
    EXPECT_EQ(Tweens::Kill(prompt), 1);
}

TEST_F(MenusTest, TheGameMenuIsOffUntilAskedForThenFadesIn) {
    EXPECT_FALSE(CanvasOf(*gameMenu).enabled());
    EXPECT_FLOAT_EQ(Group(*gameMenu).alpha, 0.0f);
    ASSERT_TRUE(Tap("Tap To Play"));
    EXPECT_TRUE(CanvasOf(*gameMenu).enabled());
    engine.StepSeconds(UI_GameMenu::kFadeSeconds + 0.05);
    EXPECT_FLOAT_EQ(Group(*gameMenu).alpha, 1.0f);
}
