#pragma once
// The track obstacles as the built-in levels place them, built in code until level files carry them:
// gates, equipment zones, holes, catapults, fire walls and cannons, each a real object with its
// trigger volumes, wiring and look. Every builder makes its object at the scene's root, standing at
// `at` and facing `forward` (the crowd's running direction), and must run inside a build.
//
// The obstacles lie on the "Obstacle" layer, which the crowd's anchor and its soldiers meet; traps and
// zones accept the player's soldiers only (the "Character" layer), the cannon's blast likewise.

#include "game/obstacles/GateData.h"
#include "platform/engine.h"

class ActionGate;
class CannonBehaviour;

namespace ObstacleTemplates {

inline constexpr float kTrackWidth = 14.0f;

// A gate frame across the whole track: a single gate on one half, or double gates.
ActionGate& SingleGate(phx::Engine& e, phx::Vec3 at, phx::Vec3 forward, Side side, GateData gate);
ActionGate& DoubleGate(phx::Engine& e, phx::Vec3 at, phx::Vec3 forward, GateData left, GateData right);

enum class ZoneKind { Hammers, Spears, Shields, Reset };
// A pad `width` wide across the track (centred at `at`).
phx::GameObject& Zone(phx::Engine& e, phx::Vec3 at, phx::Vec3 forward, ZoneKind kind, float width = kTrackWidth);

// A hole `size` (x across, z along) that throws whoever steps in towards its centre.
phx::GameObject& Hole(phx::Engine& e, phx::Vec3 at, phx::Vec3 forward, phx::Vec2 size);

// A catapult plate that fires when a soldier steps on it.
phx::GameObject& Catapult(phx::Engine& e, phx::Vec3 at, phx::Vec3 forward);

// A fire wall `width` across, on `onTime` and off `offTime` seconds, from the level's start.
phx::GameObject& FireWall(phx::Engine& e, phx::Vec3 at, phx::Vec3 forward, float width, float onTime, float offTime);

// A cannon standing at `at` that shoots every `interval` seconds at `target`.
CannonBehaviour& Cannon(phx::Engine& e, phx::Vec3 at, phx::Vec3 target, float interval, float flightTime, float radius);

// The ball the cannons fire.
const phx::Template& CannonBall();

}  // namespace ObstacleTemplates
