/*
 * Converts between quaternions, Euler angles in degrees and look directions, with +z as forward
 * and +y as up.
 */
#include "platform/core/types.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace phx {

Rotation AngleAxis(float degrees, Vec3 axis) { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); }

Rotation RotationFromEuler(Vec3 d) {
    return AngleAxis(d.y, kVec3Up) * AngleAxis(d.x, kVec3Right) * AngleAxis(d.z, kVec3Forward);
}

Vec3 EulerFromRotation(Rotation q) {
    // Inverse of yaw * pitch * roll (y, x, z).
    const Mat4 m = glm::mat4_cast(q);
    const float sinPitch = -m[2][1];
    float pitch, yaw, roll;
    // Past about 89.2 degrees of pitch, yaw and roll turn about the same axis, so pitch snaps to
    // 90 and yaw takes the whole turn.
    if (std::fabs(sinPitch) > 0.9999f) {
        pitch = std::copysign(glm::half_pi<float>(), sinPitch);
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0.0f;
    } else {
        pitch = std::asin(sinPitch);
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    }
    return glm::degrees(Vec3(pitch, yaw, roll));
}

Rotation LookRotation(Vec3 forward, Vec3 up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return IdentityRotation();
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // `up` runs along `forward` and gives no side axis; world up replaces it, or world right when
    // `forward` is nearly vertical.
    if (glm::length(r) < 1e-6f) r = glm::cross(std::fabs(f.y) < 0.99f ? kVec3Up : kVec3Right, f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 basis(r, u, f);
    return glm::normalize(glm::quat_cast(basis));
}

}  // namespace phx
