#pragma once
// Feeds the on-screen joystick's direction to the input listener on the same object, every frame.

#include "game/crowd/IInputListener.h"
#include "platform/ui/ui.h"

class JoystickInput : public phx::Component {
public:
    void OnCreate() override;
    void Update() override;

private:
    phx::Ref<phx::Component> inputListener;  // the component on this object that implements IInputListener
    phx::Ref<phx::OnScreenJoystick> joystick;
};
