#pragma once
// Formation slots: index 0 is the anchor, the others fill concentric rings at a fixed spacing.
// Each slot is computed afresh from its index; nothing is stored and nothing is allocated.
// A spacing of 0, or one that is not finite (content refuses those; code may still set one), puts
// every slot at the anchor, so no spacing can make a search run for ever.

#include "platform/core/engine.h"

class SpotFinder : public phx::Component {
public:
    float betweenSpace = 0.5f;

    phx::Vec3 GetSpot(int index) const;

    static constexpr float kTwoPi = 6.2831855f;
    int ShellPlaces(int shell) const;
    int FindPlaceShell(int index) const;

private:
    static float Circumference(float radius) { return radius * kTwoPi; }
    static int Places(float space, float circumference);
    phx::Vec3 GetPositionOnShell(int shell, int index) const;
};
