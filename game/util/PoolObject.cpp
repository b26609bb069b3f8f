/*
 * Registers a component without fields, so level data can name it.
 */
#include "game/util/PoolObject.h"

#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(PoolObject, [](auto&) {});
