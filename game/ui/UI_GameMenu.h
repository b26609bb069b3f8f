#pragma once
// The overlay shown during play: hidden (canvas off, so it takes no presses) until ShowGameMenu,
// then faded in. Nothing here hides it again.
// Assumes: a Canvas and a GroupOpacity on the same object.

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

class UI_GameMenu : public phx::Component {
public:
    static constexpr float kFadeSeconds = 0.4f;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void ShowMenu();

private:
    phx::Ref<phx::GroupOpacity> canvasGroup;
    phx::Ref<phx::Canvas> canvas;
};
