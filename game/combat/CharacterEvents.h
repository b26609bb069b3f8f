#pragma once
// The wired events that carry a soldier's state.

#include "platform/content/wired.h"

class Character;

// (current health, maximum health)
using HealthEvent = phx::WiredEvent<float, float>;
using CharacterEvent = phx::WiredEvent<Character&>;
