#pragma once
// The level path as a scene object: authored points in the object's local space, turned into a
// SmoothPath in world space when the object is created (and again on Rebuild, when points change).
// The crowd, both cameras and the progress bar find it as the first of its kind in the scene.
//
// A path built before in the process from the same world points (bit for bit, open or closed alike)
// is shared rather than built again: a level played many times over (the bot, a benchmark) builds
// its path once. The last 16 paths are kept; a shared path never changes.

#include "platform/core/engine.h"
#include "platform/navigation/path.h"

#include <memory>
#include <vector>

namespace phx {

class LevelPath : public Component {
public:
    std::vector<Vec3> points;
    bool closed = false;

    const SmoothPath& path() const { return *path_; }
    void Rebuild();
    void OnCreate() override { Rebuild(); }
    // Drops the kept paths (for measuring a level's build itself); paths in use stay as they are.
    static void ForgetShared();

private:
    std::shared_ptr<const SmoothPath> path_ = std::make_shared<const SmoothPath>();
};

}  // namespace phx
