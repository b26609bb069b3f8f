#pragma once
// The layer table: names for the physics layers 0..31 and which pairs of layers interact. The game
// fills it once, at start-up, with its own layers; scene files name layers from it, and every physics
// world made afterwards starts from its collision table.
//
// Guarantees:
// - A name names one layer and a layer has at most one name; defining either twice is refused
//   (std::invalid_argument), as is a layer outside 0..31 or an empty name. Names are case-sensitive.
// - NameToLayer answers -1 for a name the table does not know; LayerToName "" for an unnamed layer.
// - The collision table is symmetric and starts with every pair interacting. Physics copies it when a
//   world is made (Physics::SetLayerCollision changes that world only, not the table).
// - MaskOf gives the layer mask of a list of names, and names the first unknown one in its error.
//
// Assumes: filled before the engines that should use it are made, from the main thread; read-only
// after that. Queries take their own masks: the table decides only what triggers and bodies meet.
//
// Data: 32 names and 32 masks (bit b of mask a: layers a and b interact).

#include "platform/core/types.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace phx::LayerTable {

void Define(int layer, std::string name);
int NameToLayer(std::string_view name);
const std::string& LayerToName(int layer);
// The mask of the named layers; throws std::invalid_argument naming the first unknown name.
LayerMask MaskOf(std::initializer_list<std::string_view> names);

void SetCollision(int a, int b, bool collide);
bool Collides(int a, int b);
// The layers that layer a interacts with; 0 for a layer outside 0..31.
LayerMask CollisionMask(int a);

// Back to no names and every pair interacting (tests).
void Reset();

}  // namespace phx::LayerTable
