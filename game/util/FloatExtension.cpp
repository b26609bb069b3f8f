/*
 * The two maps undo each other: 15 in 10..20 gives 0.5, and 0.5 gives 15.
 */
#include "game/util/FloatExtension.h"

float FloatExtension::Normalize01(float value, float min, float max) { return (value - min) / (max - min); }

float FloatExtension::NormalizeFrom01(float value, float toMin, float toMax) { return (toMax - toMin) * value + toMin; }
