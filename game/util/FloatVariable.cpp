/*
 * Registers the asset type so that content can set _value by name.
 */
#include "game/util/FloatVariable.h"

#include "platform/content/registry.h"

PHX_REGISTER_ASSET(FloatVariable, [](auto& t) { t.Field("_value", &FloatVariable::_value); });
