#pragma once
// The game's physics layers. They are entered in the engine's layer table at start-up under the
// names below (scene files use the names), with the collision table: the crowd's anchor meets only
// obstacles (gates and zones find the crowd there), its threat scanners only enemy soldiers (Enemy and
// Raider), arrows
// nothing (they hurt on arrival, not on contact), and soldiers meet obstacles, the track and each
// other.

namespace GameLayers {
inline constexpr int Default = 0;  // "Default"
inline constexpr int UI = 5;  // "UI"
inline constexpr int Track = 6;  // "Track"
inline constexpr int Character = 8;  // "Character": the player's soldiers
inline constexpr int Enemy = 9;  // "Enemy": enemy soldiers
inline constexpr int Crowd = 10;  // "Crowd": the crowd's anchor
inline constexpr int Obstacle = 11;  // "Obstacle"
inline constexpr int Scanner = 12;  // "Scanner": the crowd's threat scanners
inline constexpr int Arrow = 13;  // "Arrow"
inline constexpr int Raider = 14;  // "Raider": enemy soldiers that harry the crowd without stopping it

inline constexpr unsigned Mask(int layer) { return 1u << layer; }

// Fills the engine's layer table; done once before main, safe to call again.
void Register();
}  // namespace GameLayers
