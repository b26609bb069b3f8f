#pragma once
// The game's value types. glm underneath; the game speaks of Vec3, Vec2, Rotation and Color.
// Rotation is a unit quaternion; angles given to helpers are degrees unless a name says radians.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

namespace phx {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Rotation = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    bool operator==(const Color&) const = default;
};

// A 32-bit set of physics layers 0..31.
using LayerMask = std::uint32_t;

inline constexpr Vec3 kVec3Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 kVec3One{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 kVec3Up{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kVec3Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kVec3Right{1.0f, 0.0f, 0.0f};

inline Rotation IdentityRotation() { return Rotation(1.0f, 0.0f, 0.0f, 0.0f); }

// Euler angles in degrees, applied z, then x, then y (yaw outermost), as scene files give them.
Rotation RotationFromEuler(Vec3 degrees);
Vec3 EulerFromRotation(Rotation r);
// A rotation whose forward (+z) looks along `forward`, with `up` as close to its up as it can be.
Rotation LookRotation(Vec3 forward, Vec3 up = kVec3Up);
Rotation AngleAxis(float degrees, Vec3 axis);

}  // namespace phx
