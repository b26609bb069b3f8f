/*
 * Lets an input source push a direction to a component without knowing its concrete type.
 */
#pragma once

#include "platform/core/types.h"

class IInputListener {
public:
    virtual ~IInputListener() = default;
    virtual void SetInput(phx::Vec2 input) = 0;
};
