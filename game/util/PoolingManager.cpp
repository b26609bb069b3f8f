#include "game/util/PoolingManager.h"

#include "platform/registry.h"

PHX_REGISTER_COMPONENT(PoolingManager, [](auto&) {});
PHX_REGISTER_COMPONENT(PoolObject, [](auto&) {});
