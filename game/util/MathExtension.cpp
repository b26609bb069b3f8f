/*
 * Gets the distance as a triangle's height: the cross product's length, twice the area, divided by
 * the base.
 */
#include "game/util/MathExtension.h"

#include <glm/geometric.hpp>

float MathExtension::PointToLineDistance(phx::Vec3 start, phx::Vec3 end, phx::Vec3 point) {
    return glm::length(glm::cross(point - start, point - end)) / glm::length(end - start);
}
