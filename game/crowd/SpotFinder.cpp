#include "game/crowd/SpotFinder.h"

#include "platform/content/registry.h"

#include <cmath>

PHX_REGISTER_COMPONENT(SpotFinder, [](auto& t) { t.Field("betweenSpace", &SpotFinder::betweenSpace); });

int SpotFinder::Places(float space, float circumference) {
    // A non-finite or overflowing spacing gives no places rather than an undefined conversion.
    const float q = circumference / space;
    return std::isfinite(q) && q > 0.0f ? static_cast<int>(std::floor(q)) : 0;
}

int SpotFinder::ShellPlaces(int shell) const {
    return Places(betweenSpace, Circumference(betweenSpace * static_cast<float>(shell)));
}

int SpotFinder::FindPlaceShell(int index) const {
    int shell = 1;
    int total = ShellPlaces(1);
    while (total < index) {
        const int places = ShellPlaces(shell + 1);
        if (places <= 0) break;  // no ring holds anything: every slot is the anchor
        ++shell;
        total += places;
    }
    return shell;
}

phx::Vec3 SpotFinder::GetPositionOnShell(int shell, int index) const {
    const int places = ShellPlaces(shell);
    if (places <= 0) return phx::Vec3(0.0f);
    const float radius = betweenSpace * static_cast<float>(shell);
    const float angle = (kTwoPi / static_cast<float>(places)) * static_cast<float>(index % places);
    return phx::Vec3(radius * std::sin(angle), 0.0f, radius * std::cos(angle));
}

phx::Vec3 SpotFinder::GetSpot(int index) const {
    if (!std::isfinite(betweenSpace) || betweenSpace == 0.0f || index <= 0) return gameObject().position();
    return gameObject().TransformPoint(GetPositionOnShell(FindPlaceShell(index), index));
}
