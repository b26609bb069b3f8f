/*
 * Turns a list of local points into a path addressed by distance. CalculateDistances builds a
 * cumulative table, GetIndicesAtDistance finds the segment in it by bisection, and
 * GetPointAtDistance interpolates inside that segment and converts the result to world space. The
 * table is a cache: after points or closedLoop change, CalculateDistances must run again before
 * distance queries match the new path.
 */
#include "game/util/Guideway.h"

#include "platform/content/registry.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <limits>

// Points and distances are lists, which content sets through code for now; the flag is a field.
PHX_REGISTER_COMPONENT(Guideway, [](auto& t) {
    t.Field("points", &Guideway::points);
    t.Field("closedLoop", &Guideway::closedLoop);
    t.Operation("CalculateDistances", &Guideway::CalculateDistances);
});

phx::Vec3 Guideway::World(phx::Vec3 local) const { return gameObject().TransformPoint(local); }

phx::Vec3 Guideway::StartPoint() const { return World(points.empty() ? phx::Vec3(0.0f) : points.front()); }

phx::Vec3 Guideway::EndPoint() const { return World(points.empty() ? phx::Vec3(0.0f) : points.back()); }

void Guideway::CalculateDistances() {
    distances.clear();
    distances.push_back(0.0f);
    const std::size_t n = points.size();
    // A closed loop gets one extra entry for the segment back to the start, where i % n picks
    // point 0. Three points with sides 3, 4 and 5 give 0, 3, 7, 12.
    const std::size_t count = closedLoop ? n + 1 : n;
    for (std::size_t i = 1; i < count; ++i)
        distances.push_back(distances[i - 1] + glm::distance(points[i % n], points[i - 1]));
}

std::pair<int, int> Guideway::GetIndicesAtDistance(float distance) const {
    int lower = 0;
    int upper = static_cast<int>(distances.size()) - 1;
    if (upper < 2) return {0, std::max(upper, 0)};
    // Narrows to two neighbouring entries. In 0, 3, 7, 12 a distance of 5 moves lower to 1, then
    // upper to 2; GetPointAtDistance then gets t = (5 - 3) / 4 = 0.5.
    while (upper - lower >= 2) {
        const int middle = (lower + upper) / 2;
        if (distances[static_cast<std::size_t>(middle)] < distance)
            lower = middle;
        else
            upper = middle;
    }
    return {lower, upper};
}

phx::Vec3 Guideway::GetPointAtDistance(float distance) const {
    const std::size_t n = points.size();
    if (n == 0 || distances.empty()) return World(phx::Vec3(0.0f));
    const auto [lower, upper] = GetIndicesAtDistance(distance);
    const float dl = distances[static_cast<std::size_t>(lower)];
    const float span =
        std::max(distances[static_cast<std::size_t>(upper)] - dl, std::numeric_limits<float>::denorm_min());
    // A zero-length segment gives a zero numerator or a clamped huge quotient, never 0/0.
    float t = std::clamp((distance - dl) / span, 0.0f, 1.0f);
    if (!(t >= 0.0f)) t = 0.0f;  // a NaN distance: the first point of its segment
    const phx::Vec3 a = points[static_cast<std::size_t>(lower) % n];
    const phx::Vec3 b = points[static_cast<std::size_t>(upper) % n];
    return World(a + (b - a) * t);
}

phx::Vec3 Guideway::GetPointAtPercent(float percent) const { return GetPointAtDistance(MaxDistance() * percent); }
