#pragma once
// Throws a character with a physics force and declares it dead: the shared step of holes and
// catapults. The throw always ends in death. A character already dying is neither pushed nor killed
// again. With towardsCenter the throw points from the character to this object; otherwise along
// `direction` in this object's local space (rotation and scale applied). A direction shorter than
// 1e-5 gives no force, and a force of 0 kills the character where it stands.

#include "platform/core/engine.h"

class Character;

class PushCharacter : public phx::Component {
public:
    float force = 0.0f;
    phx::Vec3 direction{0.0f, 1.0f, 0.4f};
    bool towardsCenter = false;

    // The force a push on a character standing at `at` gets (already scaled by the step length).
    phx::Vec3 ForceFor(phx::Vec3 at) const;
    void Push(Character& target);
};
