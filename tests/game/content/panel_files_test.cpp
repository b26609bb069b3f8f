// The result panels' template files build the same panels as the code the game uses today: the
// same objects by name, laid out in the same places, with the same texts, colours and wiring.

#include "game/content/LevelInterface.h"
#include "game/ui/BackManager.h"
#include "game/ui/UI_CompletedPanel.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <string>

using namespace phx;

namespace {

const Vec2 kScreen{1170.0f, 2532.0f};  // not the reference shape, so the scaler's choice shows

void ExpectSame(const GameObject& code, const GameObject& file, const std::string& where) {
    const std::string at = where + "/" + code.name();
    EXPECT_EQ(file.name(), code.name()) << at;
    EXPECT_EQ(UiLayout::ScreenRect(file, kScreen), UiLayout::ScreenRect(code, kScreen)) << at;
    ASSERT_EQ(file.components().size(), code.components().size()) << at;
    for (std::size_t i = 0; i < code.components().size(); ++i)
        EXPECT_EQ(file.components()[i]->TypeName(), code.components()[i]->TypeName()) << at << " component " << i;
    if (const Text* t = code.GetComponent<Text>()) {
        const Text* f = file.GetComponent<Text>();
        ASSERT_NE(f, nullptr) << at;
        EXPECT_EQ(f->text, t->text) << at;
        EXPECT_EQ(f->fontSize, t->fontSize) << at;
        EXPECT_EQ(f->color, t->color) << at;
        EXPECT_EQ(f->alignment, t->alignment) << at;
        EXPECT_EQ(f->raycastTarget, t->raycastTarget) << at;
    }
    if (const Image* i = code.GetComponent<Image>()) {
        const Image* f = file.GetComponent<Image>();
        ASSERT_NE(f, nullptr) << at;
        EXPECT_EQ(f->color, i->color) << at;
        EXPECT_EQ(f->raycastTarget, i->raycastTarget) << at;
    }
    if (const Button* b = code.GetComponent<Button>()) {
        EXPECT_EQ(file.GetComponent<Button>()->onClick.callCount(), b->onClick.callCount()) << at;
    }
    ASSERT_EQ(file.childCount(), code.childCount()) << at;
    for (std::size_t i = 0; i < code.childCount(); ++i) ExpectSame(*code.child(i), *file.child(i), at);
}

}  // namespace

TEST(PanelFiles, BuildTheSamePanelsAsTheCode) {
    BackManager::ResetForNextEngine();
    for (bool won : {true, false}) {
        Engine engine;
        GameObject& code = engine.Instantiate(Template{
            "code", [won](Engine& e, GameObject*) -> GameObject& { return LevelInterface::BuildResultPanel(e, won); }});
        GameObject& file =
            engine.Instantiate(Content::LoadTemplate(won ? "templates/panel-completed" : "templates/panel-failed"));
        ExpectSame(code, file, won ? "completed" : "failed");
        // The coins text and both wired calls reach the file's own panel.
        UI_CompletedPanel* panel = file.GetComponent<UI_CompletedPanel>();
        EXPECT_EQ(static_cast<bool>(panel->coinsText), won);
        int pressed = 0;
        panel->Initialize([&] { ++pressed; }, 7);
        UiLayout::FindShownButton(engine, won ? "Next" : "Retry")->Press();
        EXPECT_GE(pressed, 1);
        if (won) {
            EXPECT_EQ(panel->coinsText->text, "7");
        }
        BackManager::ResetForNextEngine();
    }
}
