#include "game/content/TrackFloor.h"

#include "platform/navigation/level_path.h"
#include "platform/core/log.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/content/registry.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <string>

using namespace phx;

PHX_REGISTER_COMPONENT(TrackFloor, [](auto& t) {
    // A floor narrower than a soldier bakes no navigation mesh, and the pieces it is laid in stay few.
    t.Field("width", &TrackFloor::width, {1, 50});
    t.Field("step", &TrackFloor::step, {1, 100});
    t.Field("margin", &TrackFloor::margin, {0, 50});
    t.Field("thickness", &TrackFloor::thickness, {0.01, 50});
});

void TrackFloor::OnCreate() {
    LevelPath* levelPath = engine().FindFirst<LevelPath>(true);
    if (!levelPath) {
        log::Warning("TrackFloor: the scene has no LevelPath to lay the floor along");
        return;
    }
    levelPath->Rebuild();  // its own creation may come after ours
    const SmoothPath& path = levelPath->path();
    const float length = path.length();
    const float stride = step > 0.5f ? step : 0.5f;
    // Past either end the floor goes straight on along the end's direction.
    const auto at = [&](float s) {
        if (s < 0.0f) return path.PointAtDistance(0.0f) + path.DirectionAtDistance(0.0f) * s;
        if (s > length) return path.PointAtDistance(length) + path.DirectionAtDistance(length) * (s - length);
        return path.PointAtDistance(s);
    };
    // Counted in whole pieces: adding the stride to a large float can leave it unchanged.
    const double span = static_cast<double>(length) + 2.0 * static_cast<double>(margin);
    const double count = std::ceil(span / static_cast<double>(stride));
    if (!(count >= 0.0 && count <= static_cast<double>(kMaxPieces))) {
        log::Error("TrackFloor: the track would need more than " + std::to_string(kMaxPieces) + " pieces; none laid");
        return;
    }
    // A straight stretch is one piece: a seamless floor, and one box for the physics and the bake
    // instead of one every step (the same solid). A run ends where the path bends.
    const auto lay = [&](Vec3 a, Vec3 b) {
        const Vec3 d = b - a;
        const float len = glm::length(d);
        GameObject& piece = engine().CreateObject("Track Piece", &gameObject());
        piece.SetLayer(gameObject().layer());
        piece.SetPose((a + b) * 0.5f, LookRotation(d, kVec3Up));
        // Pieces overlap a little so the bake leaves no seams at the joints.
        const Vec3 size(width, thickness, len + 0.6f);
        auto& box = piece.AddComponent<BoxCollider>();
        box.size = size;
        box.center = Vec3(0.0f, -thickness * 0.5f, 0.0f);
        auto& surface = piece.AddComponent<NavigationSurface>();
        surface.size = size;
        surface.center = Vec3(0.0f, -thickness * 0.5f, 0.0f);
        ++pieces_;
    };
    bool open = false;
    Vec3 runStart(0.0f), runEnd(0.0f), runDir(0.0f);
    for (int i = 0; i < static_cast<int>(count); ++i) {
        const float s = static_cast<float>(-static_cast<double>(margin) + static_cast<double>(i) * stride);
        const Vec3 a = at(s), b = at(s + stride);
        const float len = glm::length(b - a);
        if (len < 1e-4f) continue;
        if (open) {
            // On the run's line to a millimetre, going its way, and joined to its end.
            const Vec3 off = b - runStart;
            const float along = glm::dot(off, runDir);
            const bool straight = glm::dot((b - a) / len, runDir) > 0.9999f && glm::length(a - runEnd) < 1e-3f &&
                glm::length(off - along * runDir) < 1e-3f;
            if (straight) {
                runEnd = b;
                continue;
            }
            lay(runStart, runEnd);
        }
        open = true;
        runStart = a;
        runEnd = b;
        runDir = (b - a) / len;
    }
    if (open) lay(runStart, runEnd);
}
