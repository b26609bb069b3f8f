#include "game/crowd/SpotFinder.h"

#include "platform/registry.h"

#include <cmath>

PHX_REGISTER_COMPONENT(SpotFinder, [](auto& t) { t.Field("betweenSpace", &SpotFinder::betweenSpace); });

int SpotFinder::Places(float space, float circumference) { return static_cast<int>(std::floor(circumference / space)); }

int SpotFinder::ShellPlaces(int shell) const {
    return Places(betweenSpace, Circumference(betweenSpace * static_cast<float>(shell)));
}

int SpotFinder::FindPlaceShell(int index) const {
    int shell = 1;
    int total = ShellPlaces(1);
    while (total < index) {
        ++shell;
        total += ShellPlaces(shell);
    }
    return shell;
}

phx::Vec3 SpotFinder::GetPositionOnShell(int shell, int index) const {
    const int places = ShellPlaces(shell);
    const float radius = betweenSpace * static_cast<float>(shell);
    const float angle = (kTwoPi / static_cast<float>(places)) * static_cast<float>(index % places);
    return phx::Vec3(radius * std::sin(angle), 0.0f, radius * std::cos(angle));
}

phx::Vec3 SpotFinder::GetSpot(int index) const {
    if (betweenSpace == 0.0f || index <= 0) return gameObject().position();
    return gameObject().TransformPoint(GetPositionOnShell(FindPlaceShell(index), index));
}
