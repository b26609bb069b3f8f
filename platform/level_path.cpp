#include "platform/level_path.h"

#include "platform/registry.h"

#include <cstring>

// Data: the kept paths, newest last, each with the world points and the closed flag it was built
// from; a lookup compares the points' bytes.

namespace phx {

PHX_REGISTER_COMPONENT(LevelPath, [](auto& t) {
    t.Field("points", &LevelPath::points);
    t.Field("closed", &LevelPath::closed);
});

namespace {

struct KeptPath {
    std::vector<Vec3> world;
    bool closed = false;
    std::shared_ptr<const SmoothPath> path;
};
constexpr std::size_t kKeptPaths = 16;

std::vector<KeptPath>& Kept() {
    static std::vector<KeptPath> kept;
    return kept;
}

bool SameBits(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3)) == 0);
}

}  // namespace

void LevelPath::ForgetShared() { Kept().clear(); }

void LevelPath::Rebuild() {
    std::vector<Vec3> world;
    world.reserve(points.size());
    for (const Vec3& p : points) world.push_back(gameObject().TransformPoint(p));
    std::vector<KeptPath>& kept = Kept();
    for (const KeptPath& k : kept)
        if (k.closed == closed && SameBits(k.world, world)) {
            path_ = k.path;
            return;
        }
    path_ = std::make_shared<const SmoothPath>(world, closed);
    if (kept.size() >= kKeptPaths) kept.erase(kept.begin());
    kept.push_back({std::move(world), closed, path_});
}

}  // namespace phx
