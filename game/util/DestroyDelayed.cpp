/*
 * Waits in a routine launched by Start, then destroys the whole object; `delay` is read when the
 * wait begins.
 */
#include "game/util/DestroyDelayed.h"

#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(DestroyDelayed, [](auto& t) { t.Field("delay", &DestroyDelayed::delay); });

void DestroyDelayed::Start() { StartRoutine(WaitAndDestroy()); }

phx::Routine DestroyDelayed::WaitAndDestroy() {
    co_await phx::WaitSeconds{delay};
    engine().Destroy(gameObject());
}
