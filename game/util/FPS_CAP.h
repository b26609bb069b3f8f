#pragma once
// Sets the platform's target frame rate when it is created.

#include "platform/core/engine.h"

#include <cstdint>

class FPS_CAP : public phx::Component {
public:
    std::int32_t CAP_AT = 30;
    void OnCreate() override;
};
