/*
 * Computes one point of an arc by adding a parabolic bulge to the straight line between two ends.
 */
#include "game/combat/Parabola.h"

#include <cmath>

phx::Vec3 Parabola::GetParabola(phx::Vec3 start, phx::Vec3 end, float height, float t) {
    travelDirection = end - start;
    const float p = 2.0f * t - 1.0f;
    // At t = 0.25, p is -0.5 and k is 0.75 * height.
    const float k = (1.0f - p * p) * height;  // 0 at both ends, `height` halfway
    result = start + t * travelDirection;
    if (std::fabs(start.y - end.y) < 0.1f) {
        result.y += k;
        return result;
    }
    levelDirection = phx::Vec3(travelDirection.x, 0.0f, travelDirection.z);
    right = glm::cross(travelDirection, levelDirection);
    up = glm::cross(right, travelDirection);
    // On a climb the double cross product points downward: travel (1,1,0) gives (1,-1,0), so it is
    // flipped.
    if (end.y > start.y) up = -up;
    const float length = glm::length(up);
    if (length > 0.00001f) result += k * (up / length);
    return result;
}
