/*
 * Names the two sides, with fixed values in 32 bits.
 */
#pragma once

#include <cstdint>

enum class Team : std::int32_t { Blue = 0, Red = 1 };
