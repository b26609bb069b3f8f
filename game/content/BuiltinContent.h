#pragma once
// Content built in code until level files exist: the soldier templates, the result panels, the level
// catalogue, the start-up scene ("start-up") and a first level ("level-0").

#include "platform/engine.h"

class LevelsLibrary;
class InterfaceFactory;

namespace BuiltinContent {

inline constexpr const char* kStartupScene = "start-up";
inline constexpr const char* kFirstLevel = "level-0";

// The soldier's body, shared by its template and the benchmarks that compare against it.
inline constexpr float kSoldierCapsuleRadius = 0.3f;
inline constexpr float kSoldierHeight = 1.8f;
inline constexpr float kSoldierAgentRadius = 0.25f;
inline constexpr float kSoldierSpeed = 3.5f;  // the navigation agent's; the crowd sets its own
inline constexpr float kEnemySoldierSpeed = 2.0f;
inline constexpr float kSoldierAcceleration = 12.0f;
inline constexpr float kCrowdSpacing = 0.6f;  // the first level's formation spacing

// Registers the scenes above; safe to call more than once.
void Register();

LevelsLibrary& Catalogue();
const InterfaceFactory& Panels();
const phx::Template& SoldierTemplate(bool enemy);

// The first level's track: its path points (world space) and length in units.
const std::vector<phx::Vec3>& Level0PathPoints();

}  // namespace BuiltinContent
