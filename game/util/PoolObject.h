#pragma once
// Marks the root of a pooled template (PoolingManager).

#include "platform/core/engine.h"

class PoolObject : public phx::Component {};
