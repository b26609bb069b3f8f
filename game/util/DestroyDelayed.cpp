#include "game/util/DestroyDelayed.h"

#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(DestroyDelayed, [](auto& t) { t.Field("delay", &DestroyDelayed::delay); });
PHX_REGISTER_COMPONENT(DestroyOnDemand, [](auto& t) { t.Operation("OnDestrou", &DestroyOnDemand::OnDestrou); });

void DestroyDelayed::Start() { StartRoutine(WaitAndDestroy()); }

phx::Routine DestroyDelayed::WaitAndDestroy() {
    co_await phx::WaitSeconds{delay};
    engine().Destroy(gameObject());
}

void DestroyOnDemand::OnDestrou() { engine().Destroy(gameObject()); }
