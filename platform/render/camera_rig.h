#pragma once
// Our stand-in for a camera-rig library, which cannot be installed here: virtual cameras with a
// priority, of which the rig would show the one with the highest. It keeps the priorities it is told
// and records every change (platform/kits/kit_record.h, kit "camera_rig"), so the game's use of it can be
// seen and tested; it moves and renders nothing.
//
// Guarantees: SetPriority keeps the value and records one line naming the camera's object and the
// value, also when the value does not change. The live camera is the enabled, active one with the
// highest priority, the first in hierarchy order on ties; none when there is none.

#include "platform/core/engine.h"

namespace phx {

class VirtualCamera : public Component {
public:
    int priority = 10;

    void SetPriority(int value);

    static VirtualCamera* Live(const Engine& engine);
};

}  // namespace phx
