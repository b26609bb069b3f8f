#pragma once
// Small numeric helpers shared by the game's utilities.

// Moves `current` toward `target` like a critically damped spring (stiffness set so the approach
// takes about `smoothTime` seconds), integrated exactly over `deltaTime`, and returns the new value.
// `velocity` is the caller's state of the approach and is updated. Guarantees: the value never moves
// faster than `maxSpeed` (units per second; a target farther than maxSpeed × smoothTime is chased at
// that speed) and never passes the target (on reaching it, the value is the target and the velocity
// 0). A deltaTime of 0 or less changes nothing.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime);
