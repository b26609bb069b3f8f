#pragma once
// The level path as a scene object: authored points in the object's local space, turned into a
// SmoothPath in world space when the object is created (and again on Rebuild, when points change).
// The crowd, both cameras and the progress bar find it as the first of its kind in the scene.

#include "platform/engine.h"
#include "platform/path.h"

#include <vector>

namespace phx {

class LevelPath : public Component {
public:
    std::vector<Vec3> points;
    bool closed = false;

    const SmoothPath& path() const { return path_; }
    void Rebuild();
    void OnCreate() override { Rebuild(); }

private:
    SmoothPath path_;
};

}  // namespace phx
