#pragma once
// The floor of a level: when created, lays pieces along the scene's LevelPath (the first of its kind),
// one every `step` units where the path bends and one for each straight stretch, from `margin` before
// its start to `margin` past its end, each a box to stand on and a walkable surface for the navigation
// bake, on this object's layer. Level files write one object with this component instead of every
// piece.

#include "platform/core/engine.h"

class TrackFloor : public phx::Component {
public:
    static constexpr int kMaxPieces = 20000;  // past the longest legal track at the smallest step
    float width = 14.0f;
    float step = 4.0f;
    float margin = 6.0f;
    float thickness = 0.5f;

    void OnCreate() override;
    int pieces() const { return pieces_; }

private:
    int pieces_ = 0;
};
