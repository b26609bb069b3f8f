#pragma once
// A light path of straight segments between authored points (in the object's local space), open or
// closed, that gives the world point at any distance along it. Distances are in local units; the
// object's transform (a scaled parent included) maps the points to the world. Distances outside
// 0..MaxDistance give the first or the last point: no wrap-around. A guideway without points answers
// with its object's own world position.

#include "platform/core/engine.h"

#include <utility>
#include <vector>

class Guideway : public phx::Component {
public:
    bool closedLoop = false;
    std::vector<phx::Vec3> points;  // local coordinates
    std::vector<float> distances;  // cumulative, from the first point; rebuilt by CalculateDistances

    int PointsCount() const { return static_cast<int>(points.size()); }
    float MaxDistance() const { return distances.empty() ? 0.0f : distances.back(); }
    phx::Vec3 StartPoint() const;
    phx::Vec3 EndPoint() const;  // the last authored point, also for a closed loop

    void CalculateDistances();
    phx::Vec3 GetPointAtDistance(float distance) const;
    phx::Vec3 GetPointAtPercent(float percent) const;

    void OnCreate() override { CalculateDistances(); }

private:
    std::pair<int, int> GetIndicesAtDistance(float distance) const;
    phx::Vec3 World(phx::Vec3 local) const;
};
