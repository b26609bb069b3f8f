#pragma once
// The game's physics layers, by the names content uses.

namespace Layers {
inline constexpr int Default = 0;
inline constexpr int UI = 5;
inline constexpr int Track = 6;
inline constexpr int Character = 8;  // the player's soldiers
inline constexpr int Enemy = 9;  // enemy soldiers
inline constexpr int Crowd = 10;  // the crowd's anchor and its scanners
inline constexpr int Obstacle = 11;

inline constexpr unsigned Mask(int layer) { return 1u << layer; }
}  // namespace Layers
