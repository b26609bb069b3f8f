#pragma once
// Linear maps between a range and 0..1, not clamped. Callers keep min and max apart.

class FloatExtension {
public:
    static float Normalize01(float value, float min, float max);
    static float NormalizeFrom01(float value, float toMin, float toMax);
};
