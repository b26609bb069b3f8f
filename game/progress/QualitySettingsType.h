#pragma once
// The render quality chosen for the device, stored in the save record as its integer value.

#include <cstdint>

enum class QualitySettingsType : std::int32_t {
    Non = 0,  // not decided yet
    Low = 1,
    Medium = 2,
};
