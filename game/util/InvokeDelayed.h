#pragma once
// Invokes a wired event a number of game seconds after each call of Invoke. Every call waits on its
// own, so three calls give three invocations; a wait of 0 invokes at the next resumption of waiting
// routines, never within the call. Waits stop when the object is deactivated or destroyed.

#include "platform/core/engine.h"
#include "platform/content/wired.h"

class InvokeDelayed : public phx::Component {
public:
    phx::WiredEvent<> invokeAction;

    void Invoke(float delay);

private:
    phx::Routine WaitAndInvoke(float delay);
};
