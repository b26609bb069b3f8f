#pragma once
// The small test level with the levels' interface on it (templates/level-interface: main menu,
// tutorial, game menu, HUD), and a finger that presses where the interface lays its buttons out.

#include "game/combat/Character.h"
#include "game/flow/GameAction.h"
#include "game/progress/GameUpgrades.h"
#include "game/ui/BackManager.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "support/level_fixture.h"

namespace phx::test {

class InterfaceFixture : public LevelFixture {
protected:
    InterfaceFixture() {
        BackManager::ResetForNextEngine();
        GameAction::UIActions::TutorialCompleted.Subscribe(this, &InterfaceFixture::CountTutorialCompleted);
    }
    ~InterfaceFixture() override {
        GameAction::UIActions::TutorialCompleted.Unsubscribe(this, &InterfaceFixture::CountTutorialCompleted);
        BackManager::ResetForNextEngine();
    }

    // The level and the levels' interface; the crowd and the controller read the game's upgrades.
    void BuildLevelWithInterface(const LevelOptions& o = {}) {
        BuildLevel(o);
        if (crowd) crowd->upgrades = &Upgrades();
        if (controller) controller->upgrades = &Upgrades();
        engine.Instantiate(Content::LoadTemplate("templates/level-interface"));
    }
    static const GameUpgrades& Upgrades() { return Content::LoadAsset<GameUpgrades>("assets/upgrades"); }

    InputSystem& input() { return *Input::system(); }
    Vec2 CentreOf(const GameObject& o) { return UiLayout::ScreenRect(o, input().screenSize()).center(); }

    // Presses the named button's middle, holds it `frames` frames, releases it there, and runs the
    // release's frame. False when no such button is on screen.
    bool Tap(std::string_view button, int frames = 3) {
        const Button* b = UiLayout::FindShownButton(engine, button);
        if (!b) return false;
        const Vec2 at = CentreOf(b->gameObject());
        input().PointerDown(at);
        engine.StepFrames(frames);
        input().PointerUp();
        engine.StepFrames(1);
        return true;
    }
    // A press and release between two frames at a point of the screen, and that frame.
    void TapAt(Vec2 at) {
        input().PointerDown(at);
        input().PointerUp();
        engine.StepFrames(1);
    }

    int tutorialCompleted = 0;

private:
    void CountTutorialCompleted() { ++tutorialCompleted; }
};

}  // namespace phx::test
