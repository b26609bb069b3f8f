#include "platform/level_path.h"

#include "platform/registry.h"

namespace phx {

PHX_REGISTER_COMPONENT(LevelPath, [](auto& t) {
    t.Field("points", &LevelPath::points);
    t.Field("closed", &LevelPath::closed);
});

void LevelPath::Rebuild() {
    std::vector<Vec3> world;
    world.reserve(points.size());
    for (const Vec3& p : points) world.push_back(gameObject().TransformPoint(p));
    path_.Build(world, closed);
}

}  // namespace phx
