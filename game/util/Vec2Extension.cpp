/*
 * Drops or zero-fills z between the vector sizes and turns a direction into degrees, (0, 1) giving
 * 90.
 */
#include "game/util/Vec2Extension.h"

#include <cmath>

phx::Vec2 Vec2Extension::ToVec2(phx::Vec3 v) { return {v.x, v.y}; }

phx::Vec3 Vec2Extension::ToVec3(phx::Vec2 v) { return {v.x, v.y, 0.0f}; }

float Vec2Extension::GetRotation(phx::Vec2 v) { return std::atan2(v.y, v.x) * 57.29578f; }
