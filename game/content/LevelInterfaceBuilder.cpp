/*
 * Runs the interface layout inside an engine build on creation, using the built-in upgrades when
 * no asset is set.
 */
#include "game/content/LevelInterfaceBuilder.h"

#include "game/content/LevelInterface.h"
#include "game/progress/GameUpgrades.h"
#include "platform/registry.h"

PHX_REGISTER_COMPONENT(LevelInterfaceBuilder, [](auto& t) { t.Field("upgrades", &LevelInterfaceBuilder::upgrades); });

void LevelInterfaceBuilder::OnCreate() {
    engine().Build(
        [&] { LevelInterface::Build(engine(), gameObject(), upgrades ? *upgrades : GameUpgrades::Builtin()); });
}
