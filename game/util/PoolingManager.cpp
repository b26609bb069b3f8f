/*
 * Describes the pool record and its manager to the registry, so pool lists can come from level
 * data.
 */
#include "game/util/PoolingManager.h"

#include "platform/content/registry.h"

PHX_REGISTER_RECORD(PoolData, [](auto& t) {
    t.Field("index", &PoolData::index);
    t.Field("amount", &PoolData::amount, {0, 1000});
    t.Field("template", &PoolData::templateToPool);
});
PHX_REGISTER_COMPONENT(PoolingManager, [](auto& t) { t.Field("pools", &PoolingManager::pools); });
