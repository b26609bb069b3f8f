/*
 * Plain functions of their arguments, with no state and no call order to keep.
 */
#include "game/util/Extensions.h"

#include <glm/geometric.hpp>

#include <cmath>

bool EngineExtensions::Contains(phx::LayerMask mask, int layer) {
    // `& 31` is the modulo of a shift count: layer 33 tests bit 1, -1 tests bit 31.
    const phx::LayerMask bit = phx::LayerMask{1} << (static_cast<unsigned>(layer) & 31u);
    return mask == (mask | bit);
}

// Between 10 and 20, 15 gives 0.5 and 25 gives 1.5; NormalizeFrom01 with the same bounds maps them
// back.
float FloatExtension::Normalize01(float value, float min, float max) { return (value - min) / (max - min); }

float FloatExtension::NormalizeFrom01(float value, float toMin, float toMax) { return (toMax - toMin) * value + toMin; }

float MathExtension::PointToLineDistance(phx::Vec3 start, phx::Vec3 end, phx::Vec3 point) {
    // The cross product's length is twice the triangle's area, so dividing by the base leaves the
    // height.
    return glm::length(glm::cross(point - start, point - end)) / glm::length(end - start);
}

phx::Vec2 Vec2Extension::ToVec2(phx::Vec3 v) { return {v.x, v.y}; }

phx::Vec3 Vec2Extension::ToVec3(phx::Vec2 v) { return {v.x, v.y, 0.0f}; }

float Vec2Extension::GetRotation(phx::Vec2 v) { return std::atan2(v.y, v.x) * 57.29578f; }
