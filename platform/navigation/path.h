#pragma once
// The smooth level path: a curve through authored world points, sampled by distance along it.
//
// Guarantees:
// - The curve passes through every authored point, in order (a closed path also joins the last point
//   back to the first). Consecutive repeats of a point (closer than 1e-5) are dropped first, and so
//   is a closing point equal to the first one.
// - Distances run from 0 at the first point to length() at the end. Past the ends (PathEnd::Default):
//   a closed path loops (distance modulo length, negatives from the end backwards); an open path
//   clamps to 0..length(). Loop and Clamp can also be asked for explicitly.
// - Direction is the unit tangent in the direction of travel. Normal is horizontal and points to the
//   path's right: normalize(cross(world up, direction)); (1,0,0) when the direction is vertical.
//   With +z forward that is +x, the same "right" as GameObject::right().
// - Closest point: the point of the curve nearest a world point and its distance along the path.
//   Queries never allocate and never return NaN: no points gives the origin, one point gives that
//   point (length 0, direction +z), and a NaN input gives the start.
//
// Assumes: authored points are finite; the path is rebuilt (Build) when they change. Queries are
// const and keep no state, so several readers may share one path. A path that carries a track runs
// roughly along world +z (no stretch turns more than a right angle away from it): what moves along
// it steers sideways along world x and a camera watching it keeps a fixed x, so a track that turned
// back or sideways would be steered across, not along. A level validator may check this.

#include "platform/core/types.h"

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace phx {

enum class PathEnd { Default, Loop, Clamp };

class SmoothPath {
public:
    static constexpr float kDefaultSpacing = 0.25f;

    struct Frame {
        Vec3 point{0.0f};
        Vec3 direction{kVec3Forward};
        Vec3 normal{kVec3Right};
    };
    struct Closest {
        Vec3 point{0.0f};
        float distance = 0.0f;  // along the path, in 0..length(); 0 rather than length() at a loop's seam
    };

    SmoothPath() = default;
    SmoothPath(std::span<const Vec3> points, bool closed, float spacing = kDefaultSpacing) {
        Build(points, closed, spacing);
    }
    void Build(std::span<const Vec3> points, bool closed, float spacing = kDefaultSpacing);

    bool closed() const { return closed_; }
    float length() const { return length_; }
    // The authored points the curve passes through, after dropping repeats.
    const std::vector<Vec3>& controlPoints() const { return points_; }
    std::size_t sampleCount() const { return pos_.size(); }

    // The distance actually used for `distance` under the end rule.
    float ResolveDistance(float distance, PathEnd end = PathEnd::Default) const;

    Vec3 PointAtDistance(float distance, PathEnd end = PathEnd::Default) const;
    Vec3 DirectionAtDistance(float distance, PathEnd end = PathEnd::Default) const;
    Vec3 NormalAtDistance(float distance, PathEnd end = PathEnd::Default) const;
    Frame FrameAtDistance(float distance, PathEnd end = PathEnd::Default) const;

    Closest FindClosest(Vec3 world) const;
    Vec3 ClosestPoint(Vec3 world) const { return FindClosest(world).point; }
    float ClosestDistance(Vec3 world) const { return FindClosest(world).distance; }

private:
    struct Cubic {
        Vec3 a, b, c, d;  // C(u) = ((a u + b) u + c) u + d
    };
    struct Node {
        Vec3 lo;
        std::uint32_t begin;  // first sample interval
        Vec3 hi;
        std::uint32_t end;  // one past the last
        std::int32_t right;  // right child, -1 for a leaf; the left child is the next node
    };
    struct Where {
        std::uint32_t interval;
        float u;
    };
    struct Hit {  // nearest point of the sample polyline found so far
        std::uint32_t interval = 0;
        float f = 0.0f;
        float d2 = std::numeric_limits<float>::infinity();
    };

    Where Locate(float resolvedDistance) const;
    float IntervalEndU(std::uint32_t interval) const;
    static Vec3 Derivative(const Cubic& c, float u);
    static float ArcLength(const Cubic& c, float ua, float ub);
    Vec3 Tangent(const Where& w) const;
    std::int32_t BuildTree(std::uint32_t begin, std::uint32_t end);
    void BuildGrid();
    void ScanLeaf(const Node& leaf, Vec3 p, Hit& hit) const;
    Hit TreeSearch(Vec3 p) const;
    Hit Search(Vec3 p) const;

    std::vector<Vec3> points_;
    bool closed_ = false;
    float length_ = 0.0f;
    std::vector<Cubic> cubics_;
    std::vector<Vec3> pos_;
    std::vector<float> dist_;
    std::vector<std::uint32_t> seg_;
    std::vector<float> u_;
    std::vector<Node> nodes_;
    Vec3 gridOrigin_{0.0f};
    float gridCell_ = 1.0f;
    float gridInvCell_ = 1.0f;
    std::array<int, 3> gridDims_{0, 0, 0};
    std::vector<std::uint32_t> cellStart_;  // per cell, its first entry in cellLeaves_; one extra at the end
    std::vector<std::uint32_t> cellLeaves_;  // tree leaf nodes, nearest to the cell's centre first
};

}  // namespace phx
