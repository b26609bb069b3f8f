#pragma once
// Content built in code until level files exist: the soldier and archer templates, the result panels, the level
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

// Fighting: hit points and blows of the templates, and the crowd's anchor.
inline constexpr float kSoldierHealth = 100.0f;
inline constexpr float kEnemyHealth = 60.0f;
inline constexpr float kFistDamage = 20.0f;
inline constexpr float kEnemyFistDamage = 12.0f;
inline constexpr float kHammerDamage = 35.0f;
inline constexpr float kHammerAreaRadius = 1.2f;
inline constexpr int kHammerTargets = 4;
inline constexpr float kSpearDamage = 25.0f;
inline constexpr float kArrowDamage = 15.0f;
inline constexpr float kAnchorSensorRadius = 0.5f;
inline constexpr float kScannerRadius = 6.0f;
inline constexpr float kCastleDistance = 10.0f;  // from the track's end to the castle's gate

// Registers the scenes above; safe to call more than once.
void Register();

LevelsLibrary& Catalogue();
const InterfaceFactory& Panels();
const phx::Template& SoldierTemplate(bool enemy);
// A Red archer: a bow with one reused arrow instead of the melee weapons.
const phx::Template& ArcherTemplate();
const phx::Template& ArrowTemplate();

// Makes `anchor` (which carries the crowd's FollowerBehaviour) the crowd's anchor as levels have it:
// on the "Crowd" layer with a kinematic body and a small trigger that gates and zones meet, and a
// child "Threat Scanner" on the "Scanner" layer whose trigger finds enemy squads and starts and ends
// the crowd's fights. Call inside a build.
void MakeCrowdAnchor(phx::Engine& e, phx::GameObject& anchor);

// The first level's track: its path points (world space) and length in units.
const std::vector<phx::Vec3>& Level0PathPoints();

}  // namespace BuiltinContent
