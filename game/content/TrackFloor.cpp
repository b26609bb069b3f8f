#include "game/content/TrackFloor.h"

#include "platform/navigation/level_path.h"
#include "platform/core/log.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/content/registry.h"

#include <glm/geometric.hpp>

using namespace phx;

PHX_REGISTER_COMPONENT(TrackFloor, [](auto& t) {
    t.Field("width", &TrackFloor::width);
    t.Field("step", &TrackFloor::step);
    t.Field("margin", &TrackFloor::margin);
    t.Field("thickness", &TrackFloor::thickness);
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
    for (float s = -margin; s < length + margin; s += stride) {
        const Vec3 a = at(s), b = at(s + stride);
        const Vec3 d = b - a;
        const float len = glm::length(d);
        if (len < 1e-4f) continue;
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
    }
}
