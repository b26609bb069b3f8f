/*
 * Looks up the listener and the joystick once, at creation, then passes the direction on every
 * frame; with either one gone, nothing is sent.
 */
#include "game/crowd/JoystickInput.h"

#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(JoystickInput, [](auto&) {});

void JoystickInput::OnCreate() {
    // The first match in component order wins; further listeners on the object get no input from
    // here.
    for (phx::Component* c : gameObject().components())
        if (dynamic_cast<IInputListener*>(c)) {
            inputListener = c;
            break;
        }
    joystick = engine().FindFirst<phx::OnScreenJoystick>();
}

void JoystickInput::Update() {
    if (!joystick) return;
    if (auto* listener = dynamic_cast<IInputListener*>(inputListener.get())) listener->SetInput(joystick->Direction());
}
