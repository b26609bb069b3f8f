/*
 * Describes upgrades and their picture pairs to the content registry, refuses negative prices
 * there, and words the gain of one more level using the same value rule that play evaluates.
 */
#include "game/progress/Upgrade.h"

#include "platform/content/registry.h"
#include "platform/content/field_kind.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <limits>

PHX_REGISTER_RECORD(StateSprite, [](auto& t) {
    t.Field("active", &StateSprite::active);
    t.Field("inactive", &StateSprite::inactive);
});
PHX_REGISTER_RECORD(Upgrade, [](auto& t) {
    t.Field("id", &Upgrade::id);
    t.Field("title", &Upgrade::title);
    t.Field("icon", &Upgrade::icon);
    t.Field("upgrade", &Upgrade::upgrade);
    t.Field("price", &Upgrade::price);
    t.Field("effectUnit", &Upgrade::effectUnit);
    // A price below zero would pay the player for buying.
    t.Check([](Upgrade& u, const phx::JsonValue& v, phx::ContentContext& ctx, const std::string& p) {
        // Testing both parts covers each level from 0 up, because the price is linear: base 100
        // with increment -30 would already reach -20 at level 4. A NaN fails the comparison and is
        // refused too.
        if (u.price.baseValue >= 0.0f && u.price.incrementValue >= 0.0f) return true;
        const phx::JsonValue* at = v.Find("price");
        ctx.Error(at ? *at : v, phx::JsonPointer(p, "price"),
                  "expected a price whose baseValue and incrementValue are 0 or more");
        return false;
    });
});

void Upgrade::CapitalizeTitle() {
    for (char& c : title)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::string Upgrade::EffectText(std::int32_t level) const {
    if (effectUnit.empty()) return {};
    // A level from a damaged save may sit at the end of the range: its step is the one below.
    const std::int32_t from = std::min(level, std::numeric_limits<std::int32_t>::max() - 1);
    // Subtracts the rounded values, so the text matches what the player really gets: with base 0
    // and increment 0.5, the step from level 0 gives 0 and the step from level 1 gives 1.
    const double gain = static_cast<double>(upgrade.Calculate(from + 1)) - static_cast<double>(upgrade.Calculate(from));
    // The clamp keeps llround within the range of long long, and a gain that is not finite counts
    // as 0.
    const long long whole = std::isfinite(gain) ? std::llround(std::clamp(gain, -1e15, 1e15)) : 0;
    return (whole >= 0 ? "+" : "") + std::to_string(whole) + " " + effectUnit;
}
