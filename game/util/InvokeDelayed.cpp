/*
 * Invoke only starts a routine and returns; the routine suspends for the delay, then fires
 * invokeAction.
 */
#include "game/util/InvokeDelayed.h"

#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(InvokeDelayed, [](auto& t) {
    t.Field("invokeAction", &InvokeDelayed::invokeAction);
    t.Operation("Invoke", &InvokeDelayed::Invoke);
});

void InvokeDelayed::Invoke(float delay) { StartRoutine(WaitAndInvoke(delay)); }

// The delay is taken by value, so it outlives the call to Invoke.
phx::Routine InvokeDelayed::WaitAndInvoke(float delay) {
    co_await phx::WaitSeconds{delay};
    invokeAction.Invoke();
}
