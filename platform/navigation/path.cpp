#include "platform/navigation/path.h"

// Algorithm: a centripetal Catmull-Rom spline (knot spacing = sqrt of the chord), which has no cusps or
// self-intersections within a segment; an open path's ends use mirrored phantom points. Each segment
// is a cubic in u in 0..1, sampled every `spacing` units of chord (at least 4 intervals). The
// arc-length table holds the running arc length at each sample (three-point Gauss-Legendre per
// interval). A distance maps to a sample interval by binary search and to u inside it by a linear
// guess and Newton steps on the arc length; the curve is evaluated there.
// Closest point, on the polyline through the samples first:
// - A bounding-volume tree over runs of at most 8 consecutive sample intervals, searched nearest
//   box first, pruning boxes farther than the best so far: about log n work for any point.
// - In front of it, a uniform grid of 2-unit cells over the path's bounds plus 8 units sideways and
//   4 up and down. Each cell near the path keeps the few tree leaves that can hold the nearest point
//   of any point inside it (leaves whose box is within the cell centre's nearest distance plus half
//   a cell diagonal), nearest first; a query inside such a cell scans only those, skipping a leaf
//   whose box is farther than the best so far. Elsewhere the tree answers.
// Then the winning interval's projection is refined by a few Newton steps on the cubic, and its
// distance along is the table's entry plus the arc length to that u. So
// PointAtDistance(FindClosest(p).distance) gives FindClosest(p).point back (up to rounding).
//
// Data: per segment four cubic coefficients; per sample its position, distance, segment and u;
// per tree node a box, its interval range and its right child (the left child follows it); per grid
// cell a range of leaf indices. The grid is capped at 2^18 cells (larger cells for huge paths); for a
// 300-unit level path it is a few hundred kilobytes and Build takes about 10 ms.

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace phx {
namespace {

constexpr float kRepeatTolerance = 1e-5f;
constexpr std::uint32_t kLeafIntervals = 8;
constexpr std::uint32_t kMinIntervalsPerSegment = 4;
constexpr std::uint32_t kMaxIntervalsPerSegment = 4096;
constexpr float kGridCell = 2.0f;  // world units per grid cell edge, at least
constexpr float kGridMargin = 8.0f;  // the grid covers points this far beside the path's bounds
constexpr float kGridMarginUp = 4.0f;  // and this far above and below them
constexpr std::size_t kMaxGridCells = std::size_t{1} << 18;

float Dist2(Vec3 a, Vec3 b) {
    const Vec3 d = a - b;
    return glm::dot(d, d);
}

Vec3 Eval(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, float u) { return ((a * u + b) * u + c) * u + d; }

float PointBoxDist2(Vec3 p, Vec3 lo, Vec3 hi) {
    const Vec3 d = glm::max(glm::max(lo - p, p - hi), Vec3(0.0f));
    return glm::dot(d, d);
}

float BoxBoxDist2(Vec3 alo, Vec3 ahi, Vec3 blo, Vec3 bhi) {
    const Vec3 d = glm::max(glm::max(alo - bhi, blo - ahi), Vec3(0.0f));
    return glm::dot(d, d);
}

}  // namespace

Vec3 SmoothPath::Derivative(const Cubic& c, float u) { return (3.0f * c.a * u + 2.0f * c.b) * u + c.c; }

float SmoothPath::ArcLength(const Cubic& c, float ua, float ub) {
    // Three-point Gauss-Legendre over one short interval: exact for the polyline of a straight
    // segment and far below the sampling error elsewhere.
    constexpr float x = 0.7745966692f, w0 = 8.0f / 9.0f, w1 = 5.0f / 9.0f;
    const float half = 0.5f * (ub - ua), mid = ua + half;
    return half *
        (w0 * glm::length(Derivative(c, mid)) + w1 * glm::length(Derivative(c, mid - half * x)) +
         w1 * glm::length(Derivative(c, mid + half * x)));
}

void SmoothPath::Build(std::span<const Vec3> points, bool closed, float spacing) {
    points_.clear();
    cubics_.clear();
    pos_.clear();
    dist_.clear();
    seg_.clear();
    u_.clear();
    nodes_.clear();
    cellStart_.clear();
    cellLeaves_.clear();
    gridDims_ = {0, 0, 0};
    closed_ = closed;
    length_ = 0.0f;
    if (!(spacing > 0.0f)) spacing = kDefaultSpacing;

    for (const Vec3& p : points)
        if (points_.empty() || glm::distance(p, points_.back()) > kRepeatTolerance) points_.push_back(p);
    if (closed_ && points_.size() >= 2 && glm::distance(points_.back(), points_.front()) <= kRepeatTolerance)
        points_.pop_back();

    const int n = static_cast<int>(points_.size());
    if (n == 0) return;
    if (n == 1) {
        cubics_.push_back({Vec3(0.0f), Vec3(0.0f), Vec3(0.0f), points_[0]});
        pos_.push_back(points_[0]);
        dist_.push_back(0.0f);
        seg_.push_back(0);
        u_.push_back(0.0f);
        return;
    }

    // Neighbours past an open path's ends are mirrored, so the end tangents follow the end chords.
    auto point = [&](int i) -> Vec3 {
        if (closed_) return points_[static_cast<std::size_t>(((i % n) + n) % n)];
        if (i < 0) return 2.0f * points_[0] - points_[1];
        if (i >= n) return 2.0f * points_[n - 1] - points_[n - 2];
        return points_[static_cast<std::size_t>(i)];
    };

    const int segments = closed_ ? n : n - 1;
    cubics_.reserve(static_cast<std::size_t>(segments));
    for (int s = 0; s < segments; ++s) {
        const Vec3 p0 = point(s - 1), p1 = point(s), p2 = point(s + 1), p3 = point(s + 2);
        // Centripetal knots: the spacing between knots is the square root of the chord.
        const float t01 = std::sqrt(glm::distance(p0, p1));
        const float t12 = std::sqrt(glm::distance(p1, p2));
        const float t23 = std::sqrt(glm::distance(p2, p3));
        // Hermite tangents of the non-uniform spline, scaled to u in 0..1 over this segment.
        const Vec3 m1 = p2 - p1 + t12 * ((p1 - p0) / t01 - (p2 - p0) / (t01 + t12));
        const Vec3 m2 = p2 - p1 + t12 * ((p3 - p2) / t23 - (p3 - p1) / (t12 + t23));
        cubics_.push_back({2.0f * (p1 - p2) + m1 + m2, -3.0f * (p1 - p2) - 2.0f * m1 - m2, m1, p1});
    }

    std::size_t total = 1;
    std::vector<std::uint32_t> perSegment(static_cast<std::size_t>(segments));
    for (int s = 0; s < segments; ++s) {
        const float chord = glm::distance(point(s), point(s + 1));
        const float wanted = std::ceil(chord / spacing);
        std::uint32_t k = wanted >= static_cast<float>(kMaxIntervalsPerSegment) ? kMaxIntervalsPerSegment
                                                                                : static_cast<std::uint32_t>(wanted);
        k = std::max(k, kMinIntervalsPerSegment);
        perSegment[static_cast<std::size_t>(s)] = k;
        total += k;
    }
    pos_.reserve(total);
    dist_.reserve(total);
    seg_.reserve(total);
    u_.reserve(total);

    double running = 0.0;  // double, so a long path's table does not drift
    auto addSample = [&](std::uint32_t s, float u) {
        const Cubic& c = cubics_[s];
        const Vec3 p = Eval(c.a, c.b, c.c, c.d, u);
        if (!pos_.empty()) {
            const std::uint32_t ps = seg_.back();
            running += ps == s ? ArcLength(cubics_[ps], u_.back(), u) : ArcLength(cubics_[ps], u_.back(), 1.0f);
        }
        pos_.push_back(p);
        dist_.push_back(static_cast<float>(running));
        seg_.push_back(s);
        u_.push_back(u);
    };
    for (int s = 0; s < segments; ++s) {
        const std::uint32_t k = perSegment[static_cast<std::size_t>(s)];
        for (std::uint32_t j = 0; j < k; ++j)
            addSample(static_cast<std::uint32_t>(s), static_cast<float>(j) / static_cast<float>(k));
    }
    addSample(static_cast<std::uint32_t>(segments - 1), 1.0f);
    length_ = dist_.back();

    const auto intervals = static_cast<std::uint32_t>(pos_.size() - 1);
    nodes_.reserve(2 * (intervals / kLeafIntervals + 1));
    BuildTree(0, intervals);
    BuildGrid();
}

void SmoothPath::BuildGrid() {
    const Vec3 margin(kGridMargin, kGridMarginUp, kGridMargin);
    const Vec3 lo = nodes_[0].lo - margin, hi = nodes_[0].hi + margin;
    const Vec3 extent = hi - lo;
    float cell = kGridCell;
    const double volume = static_cast<double>(extent.x) * extent.y * extent.z;
    if (volume / (static_cast<double>(cell) * cell * cell) > static_cast<double>(kMaxGridCells))
        cell = static_cast<float>(std::cbrt(volume / static_cast<double>(kMaxGridCells))) * 1.01f;
    gridOrigin_ = lo;
    gridCell_ = cell;
    gridInvCell_ = 1.0f / cell;
    for (int k = 0; k < 3; ++k) gridDims_[k] = std::max(1, static_cast<int>(std::ceil(extent[k] / cell)));
    const std::size_t cells = static_cast<std::size_t>(gridDims_[0]) * gridDims_[1] * gridDims_[2];
    cellStart_.assign(cells + 1, 0);

    const float halfDiagonal = 0.5f * cell * std::sqrt(3.0f);
    std::vector<std::pair<float, std::uint32_t>> found;
    std::vector<std::int32_t> stack;
    std::size_t index = 0;
    for (int z = 0; z < gridDims_[2]; ++z)
        for (int y = 0; y < gridDims_[1]; ++y)
            for (int x = 0; x < gridDims_[0]; ++x, ++index) {
                cellStart_[index] = static_cast<std::uint32_t>(cellLeaves_.size());
                const Vec3 blo = lo + Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) * cell;
                const Vec3 bhi = blo + Vec3(cell);
                const Vec3 centre = blo + Vec3(0.5f * cell);
                // Every point of the cell is within (centre's nearest distance + half diagonal) of
                // the path, so only leaves whose boxes come that close can hold its nearest point.
                const float reach = std::sqrt(TreeSearch(centre).d2) + halfDiagonal;
                if (reach > kGridMargin + 2.0f * halfDiagonal) continue;  // far cell: the tree answers
                const float reach2 = reach * reach;
                found.clear();
                stack.assign(1, 0);
                while (!stack.empty()) {
                    const std::int32_t ni = stack.back();
                    stack.pop_back();
                    const Node& n = nodes_[static_cast<std::size_t>(ni)];
                    if (BoxBoxDist2(blo, bhi, n.lo, n.hi) > reach2) continue;
                    if (n.right < 0) {
                        found.emplace_back(PointBoxDist2(centre, n.lo, n.hi), static_cast<std::uint32_t>(ni));
                    } else {
                        stack.push_back(n.right);
                        stack.push_back(ni + 1);
                    }
                }
                // Nearest first, so the first leaf already gives a tight bound for the rest.
                std::sort(found.begin(), found.end());
                for (const auto& f : found) cellLeaves_.push_back(f.second);
            }
    cellStart_[cells] = static_cast<std::uint32_t>(cellLeaves_.size());
}

std::int32_t SmoothPath::BuildTree(std::uint32_t begin, std::uint32_t end) {
    const auto index = static_cast<std::int32_t>(nodes_.size());
    Node node{pos_[begin], begin, pos_[begin], end, -1};
    for (std::uint32_t i = begin + 1; i <= end; ++i) {
        node.lo = glm::min(node.lo, pos_[i]);
        node.hi = glm::max(node.hi, pos_[i]);
    }
    nodes_.push_back(node);
    if (end - begin > kLeafIntervals) {
        const std::uint32_t mid = begin + (end - begin) / 2;
        BuildTree(begin, mid);
        nodes_[static_cast<std::size_t>(index)].right = BuildTree(mid, end);
    }
    return index;
}

float SmoothPath::ResolveDistance(float distance, PathEnd end) const {
    if (pos_.size() < 2 || !(length_ > 0.0f) || std::isnan(distance)) return 0.0f;
    const bool loop = end == PathEnd::Loop || (end == PathEnd::Default && closed_);
    if (!loop) return std::clamp(distance, 0.0f, length_);
    if (std::isinf(distance)) return 0.0f;
    float r = std::fmod(distance, length_);
    if (r < 0.0f) r += length_;
    if (r >= length_) r = 0.0f;  // -tiny + length rounds up to length
    return r;
}

float SmoothPath::IntervalEndU(std::uint32_t interval) const {
    return seg_[interval + 1] == seg_[interval] ? u_[interval + 1] : 1.0f;
}

SmoothPath::Where SmoothPath::Locate(float d) const {
    const auto last = static_cast<std::uint32_t>(pos_.size() - 2);
    const auto it = std::upper_bound(dist_.begin(), dist_.end(), d);
    std::uint32_t i = it == dist_.begin() ? 0 : static_cast<std::uint32_t>(it - dist_.begin() - 1);
    i = std::min(i, last);
    const float span = dist_[i + 1] - dist_[i];
    const float target = std::clamp(d - dist_[i], 0.0f, span);
    const float u0 = u_[i], u1 = IntervalEndU(i);
    if (!(span > 0.0f)) return {i, u0};
    // Linear guess, then Newton on arc length: the curve's speed varies inside an interval.
    const Cubic& c = cubics_[seg_[i]];
    float u = u0 + (target / span) * (u1 - u0);
    for (int k = 0; k < 3; ++k) {
        const float error = ArcLength(c, u0, u) - target;
        const float speed = glm::length(Derivative(c, u));
        if (std::fabs(error) <= 1e-6f || !(speed > 1e-12f)) break;
        u = std::clamp(u - error / speed, u0, u1);
    }
    return {i, u};
}

Vec3 SmoothPath::Tangent(const Where& w) const {
    const Vec3 t = Derivative(cubics_[seg_[w.interval]], w.u);
    const float len2 = glm::dot(t, t);
    if (len2 > 1e-20f) return t / std::sqrt(len2);
    // The curve stalls only where a closed two-point path turns back; the chord still has a direction.
    const Vec3 chord = pos_[w.interval + 1] - pos_[w.interval];
    const float c2 = glm::dot(chord, chord);
    return c2 > 0.0f ? chord / std::sqrt(c2) : kVec3Forward;
}

Vec3 SmoothPath::PointAtDistance(float distance, PathEnd end) const {
    if (pos_.empty()) return Vec3(0.0f);
    if (pos_.size() == 1) return pos_[0];
    const Where w = Locate(ResolveDistance(distance, end));
    const Cubic& c = cubics_[seg_[w.interval]];
    return Eval(c.a, c.b, c.c, c.d, w.u);
}

Vec3 SmoothPath::DirectionAtDistance(float distance, PathEnd end) const {
    return FrameAtDistance(distance, end).direction;
}

Vec3 SmoothPath::NormalAtDistance(float distance, PathEnd end) const { return FrameAtDistance(distance, end).normal; }

SmoothPath::Frame SmoothPath::FrameAtDistance(float distance, PathEnd end) const {
    Frame f;
    if (pos_.empty()) return f;
    if (pos_.size() == 1) {
        f.point = pos_[0];
        return f;
    }
    const Where w = Locate(ResolveDistance(distance, end));
    const Cubic& c = cubics_[seg_[w.interval]];
    f.point = Eval(c.a, c.b, c.c, c.d, w.u);
    f.direction = Tangent(w);
    const Vec3 n = glm::cross(kVec3Up, f.direction);
    const float n2 = glm::dot(n, n);
    f.normal = n2 > 1e-12f ? n / std::sqrt(n2) : kVec3Right;
    return f;
}

void SmoothPath::ScanLeaf(const Node& leaf, Vec3 p, Hit& hit) const {
    for (std::uint32_t i = leaf.begin; i < leaf.end; ++i) {
        const Vec3 a = pos_[i];
        const Vec3 ab = pos_[i + 1] - a;
        const float len2 = glm::dot(ab, ab);
        const float f = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d2 = Dist2(p, a + ab * f);
        if (d2 < hit.d2) hit = {i, f, d2};
    }
}

SmoothPath::Hit SmoothPath::TreeSearch(Vec3 p) const {
    Hit hit;
    struct Entry {
        std::int32_t node;
        float d2;
    };
    Entry stack[64];  // depth is log2 of the leaf count; far below 64 for any path
    int sp = 0;
    stack[sp++] = {0, PointBoxDist2(p, nodes_[0].lo, nodes_[0].hi)};
    while (sp > 0) {
        const Entry e = stack[--sp];
        if (!(e.d2 < hit.d2)) continue;
        const Node& node = nodes_[static_cast<std::size_t>(e.node)];
        if (node.right < 0) {
            ScanLeaf(node, p, hit);
            continue;
        }
        const std::int32_t l = e.node + 1, r = node.right;
        const Node& ln = nodes_[static_cast<std::size_t>(l)];
        const Node& rn = nodes_[static_cast<std::size_t>(r)];
        const float dl = PointBoxDist2(p, ln.lo, ln.hi);
        const float dr = PointBoxDist2(p, rn.lo, rn.hi);
        // Push the farther child first so the nearer one is searched first and tightens the bound.
        const Entry nearE = dl <= dr ? Entry{l, dl} : Entry{r, dr};
        const Entry farE = dl <= dr ? Entry{r, dr} : Entry{l, dl};
        if (farE.d2 < hit.d2) stack[sp++] = farE;
        if (nearE.d2 < hit.d2) stack[sp++] = nearE;
    }
    return hit;
}

SmoothPath::Hit SmoothPath::Search(Vec3 p) const {
    const Vec3 g = (p - gridOrigin_) * gridInvCell_;
    // Written as negated "inside" tests so that a NaN coordinate falls through to the tree.
    if (!(g.x >= 0.0f && g.y >= 0.0f && g.z >= 0.0f && g.x < static_cast<float>(gridDims_[0]) &&
          g.y < static_cast<float>(gridDims_[1]) && g.z < static_cast<float>(gridDims_[2])))
        return TreeSearch(p);
    const std::size_t cell =
        (static_cast<std::size_t>(g.z) * static_cast<std::size_t>(gridDims_[1]) + static_cast<std::size_t>(g.y)) *
            static_cast<std::size_t>(gridDims_[0]) +
        static_cast<std::size_t>(g.x);
    const std::uint32_t begin = cellStart_[cell], end = cellStart_[cell + 1];
    if (begin == end) return TreeSearch(p);
    Hit hit;
    for (std::uint32_t k = begin; k < end; ++k) {
        const Node& leaf = nodes_[cellLeaves_[k]];
        if (PointBoxDist2(p, leaf.lo, leaf.hi) < hit.d2) ScanLeaf(leaf, p, hit);
    }
    return hit;
}

SmoothPath::Closest SmoothPath::FindClosest(Vec3 p) const {
    if (pos_.empty()) return {};
    if (pos_.size() == 1) return {pos_[0], 0.0f};
    const Hit hit = Search(p);
    if (!(hit.d2 < std::numeric_limits<float>::infinity())) return {pos_[0], 0.0f};  // a NaN query

    // Refine on the cubic itself: Newton steps on (C(u) - p) . C'(u) = 0, kept inside the interval.
    const std::uint32_t i = hit.interval;
    const Cubic& c = cubics_[seg_[i]];
    const float u0 = u_[i], u1 = IntervalEndU(i);
    float u = u0 + hit.f * (u1 - u0);
    Vec3 point = Eval(c.a, c.b, c.c, c.d, u);
    float uu = u;
    for (int k = 0; k < 4; ++k) {
        const Vec3 cp = Eval(c.a, c.b, c.c, c.d, uu);
        const Vec3 d1 = Derivative(c, uu);
        const Vec3 d2 = 6.0f * c.a * uu + 2.0f * c.b;
        const Vec3 r = cp - p;
        const float g = glm::dot(r, d1);
        const float h = glm::dot(d1, d1) + glm::dot(r, d2);
        if (!(h > 1e-12f)) break;
        const float next = std::clamp(uu - g / h, u0, u1);
        const bool done = std::fabs(next - uu) <= 1e-7f;
        uu = next;
        if (done) break;
    }
    const Vec3 refined = Eval(c.a, c.b, c.c, c.d, uu);
    if (Dist2(refined, p) <= Dist2(point, p)) {
        u = uu;
        point = refined;
    }
    float distance = std::min(dist_[i] + ArcLength(c, u0, u), dist_[i + 1]);
    if (closed_ && distance >= length_) distance = 0.0f;
    return {point, std::clamp(distance, 0.0f, length_)};
}

}  // namespace phx
