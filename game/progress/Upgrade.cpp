#include "game/progress/Upgrade.h"

#include "platform/content/registry.h"
#include "platform/content/content_codec.h"
#include "platform/ui/ui.h"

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
    // A price below zero would pay the player for buying.
    t.Check([](Upgrade& u, const phx::JsonValue& v, phx::ContentContext& ctx, const std::string& p) {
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
