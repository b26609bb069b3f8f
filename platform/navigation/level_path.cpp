/*
 * Moves the authored points into world space, then takes a kept path built from the same input or
 * builds and keeps a new one. The key is the transformed points, so objects with different
 * transforms share a path when their world points agree.
 */
#include "platform/navigation/level_path.h"

#include "platform/core/kept_results.h"
#include "platform/content/registry.h"

// Data: the kept paths by the world points and the closed flag they were built from.

namespace phx {

PHX_REGISTER_COMPONENT(LevelPath, [](auto& t) {
    t.Field("points", &LevelPath::points, {0, 1000});
    t.Field("closed", &LevelPath::closed);
});

namespace {

struct PathInput {
    std::vector<Vec3> world;
    bool closed = false;
};

KeptResults<PathInput, std::shared_ptr<const SmoothPath>>& Kept() {
    static KeptResults<PathInput, std::shared_ptr<const SmoothPath>> kept(16);
    return kept;
}

}  // namespace

void LevelPath::ForgetShared() { Kept().Clear(); }

void LevelPath::Rebuild() {
    std::vector<Vec3> world;
    world.reserve(points.size());
    for (const Vec3& p : points) world.push_back(gameObject().TransformPoint(p));
    const auto* shared =
        Kept().Find([&](const PathInput& k) { return k.closed == closed && SameBits(k.world, world); });
    if (shared) {
        path_ = *shared;
        return;
    }
    // The path must be built before the next line moves world into the key, or it would be made
    // from a moved-from vector.
    path_ = std::make_shared<const SmoothPath>(world, closed);
    Kept().Keep({std::move(world), closed}, path_);
}

}  // namespace phx
